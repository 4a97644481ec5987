/*
 * Describes a PDF twice from the same properties: as an XMP packet made before the file is drawn,
 * and as an information dictionary appended to the finished bytes. Both functions must get the
 * same properties and creation time, or the two descriptions would disagree. The appending step
 * also replaces the bodies of given objects, so that one update carries all the changes.
 */
#include "pdfexport/PdfProperties.h"

#include <QString>
#include <QXmlStreamWriter>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/DateTime.h"
#include "common/XmlText.h"
#include "pdf/PdfText.h"
#include "pdf/PdfUpdate.h"

namespace vx::sheet {
namespace {

// "2014-12-25T09:05:07+03:00".
QString XmpDate(std::time_t t) { return QString::fromStdString(IsoMoment(t)); }

// qVersion gives the Qt library loaded at run time, not the one compiled against.
QString Producer() { return QStringLiteral("Qt ") + QString::fromLatin1(qVersion()); }

[[noreturn]] void Unreadable() {
  throw std::runtime_error("Не удается дописать свойства документа в PDF: конец файла записан не так, как ожидалось");
}

}  // namespace

QByteArray XmpMetadata(const DocumentProperties& properties, std::time_t created) {
  QByteArray packet;
  QXmlStreamWriter w(&packet);
  w.setAutoFormatting(true);
  // The begin attribute holds U+FEFF, from whose bytes a reader scanning the file can tell the
  // packet's encoding; the id is the fixed one XMP prescribes.
  w.writeProcessingInstruction(QStringLiteral("xpacket"),
                               QStringLiteral("begin=\"%1\" id=\"W5M0MpCehiHzreSzNTczkc9d\"").arg(QChar(0xFEFF)));
  const QString x = QStringLiteral("adobe:ns:meta/");
  const QString rdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
  const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
  const QString xmp = QStringLiteral("http://ns.adobe.com/xap/1.0/");
  const QString pdf = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
  const QString xml = QStringLiteral("http://www.w3.org/XML/1998/namespace");
  // Declared ahead of the first element, the namespaces all land on the root with these prefixes;
  // otherwise the writer would make up its own. The xml prefix is built into XML and needs no
  // declaration.
  w.writeNamespace(x, QStringLiteral("x"));
  w.writeNamespace(rdf, QStringLiteral("rdf"));
  w.writeNamespace(dc, QStringLiteral("dc"));
  w.writeNamespace(xmp, QStringLiteral("xmp"));
  w.writeNamespace(pdf, QStringLiteral("pdf"));
  w.writeStartElement(x, QStringLiteral("xmpmeta"));
  w.writeStartElement(rdf, QStringLiteral("RDF"));
  w.writeStartElement(rdf, QStringLiteral("Description"));
  w.writeAttribute(rdf, QStringLiteral("about"), QString());
  // Typed texts: a character XML forbids would make the packet unreadable.
  const auto xmlText = [](const std::string& text) { return QString::fromStdString(WithoutCharactersXmlForbids(text)); };
  // A language alternative or an ordered list holding one text.
  const auto list = [&](const QString& property, const char* kind, const std::string& text) {
    // Tested after filtering, so a text made up only of forbidden characters leaves no empty
    // property behind.
    if (xmlText(text).isEmpty()) return;
    w.writeStartElement(dc, property);
    w.writeStartElement(rdf, QString::fromLatin1(kind));
    w.writeStartElement(rdf, QStringLiteral("li"));
    if (QLatin1String(kind) == QLatin1String("Alt")) w.writeAttribute(xml, QStringLiteral("lang"), QStringLiteral("x-default"));
    w.writeCharacters(xmlText(text));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
  };
  list(QStringLiteral("title"), "Alt", properties.title);
  // The names cross over here: Dublin Core's creator is the author, while properties.creator is
  // the program and goes into CreatorTool.
  list(QStringLiteral("creator"), "Seq", properties.author);
  list(QStringLiteral("description"), "Alt", properties.subject);
  if (!properties.creator.empty())
    w.writeTextElement(xmp, QStringLiteral("CreatorTool"), xmlText(properties.creator));
  w.writeTextElement(xmp, QStringLiteral("CreateDate"), XmpDate(created));
  w.writeTextElement(pdf, QStringLiteral("Producer"), Producer());
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  // The closing mark must follow the root element; "w" tells readers that the packet may be edited
  // in place.
  w.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"w\""));
  w.writeEndDocument();
  return packet;
}

QByteArray WithDocumentInformation(const QByteArray& pdf, const DocumentProperties& properties,
                                   std::time_t created, const std::vector<PdfObjectText>& objects) {
  try {
    const std::string_view bytes(pdf.constData(), static_cast<std::size_t>(pdf.size()));
    const pdf::PdfFile file(bytes);
    pdf::PdfUpdate update(file);
    const pdf::Object* info = file.Trailer().Find("Info");
    // Reusing the number of an existing dictionary makes the new one supersede it. A missing
    // dictionary, or one written directly in the trailer, gets a new object instead.
    const pdf::Ref infoRef = info && info->IsRef() ? info->AsRef() : update.NewObject();
    for (const PdfObjectText& object : objects) {
      // Only objects the file already has can be replaced: with a Size() of 12, numbers 1 to 11
      // pass. The dictionary's own number is refused because the Put below writes to that same
      // object.
      if (object.number <= 0 || object.number >= file.Size() || object.number == infoRef.number) Unreadable();
      update.PutText({object.number, 0}, object.body);
    }
    pdf::Dict dict;
    const auto text = [&](const char* key, const std::string& value) {
      if (!value.empty()) dict.Set(key, pdf::TextString(value));
    };
    text("Title", properties.title);
    text("Author", properties.author);
    text("Subject", properties.subject);
    text("Creator", properties.creator);
    text("Producer", Producer().toStdString());
    dict.Set("CreationDate", pdf::Object::String(pdf::PdfDate(created)));
    update.Put(infoRef, pdf::Object::Of(std::move(dict)));
    // Needed when the dictionary is a new object, since the trailer does not point to it yet.
    update.SetTrailer("Info", pdf::Object::Reference(infoRef));
    return QByteArray::fromStdString(update.AppendTo(bytes));
  } catch (const pdf::PdfError&) {
    // Parser errors leave as the std::runtime_error callers are promised, with the same message as
    // a bad object number.
    Unreadable();
  }
}

}  // namespace vx::sheet
