/*
 * Adds a file to a PDF and reads one back by name. Adding makes two new objects, a stream with the
 * data and a file entry pointing to it, then links the entry from a copy of the catalog twice, in
 * the name tree and in the AF list. The changed catalog is put back under its own reference.
 * Reading goes the other way, from the catalog down the tree to the entry and its stream, with
 * limits on nodes, depth and decoded size.
 */
#include "pdf/EmbeddedFile.h"

#include <set>
#include <vector>

#include "pdf/PdfText.h"
#include "pdf/PdfUpdate.h"

namespace vx::pdf {
namespace {

// Nodes of a name tree a reader looks through.
constexpr std::size_t kMaxTreeNodes = 10000;

// The name tree's leaf list with the new pair in its sorted place.
Array WithName(Array names, const std::string& key, const Object& value) {
  // Keys stand at even places with their values after them, so the walk goes in steps of two. With
  // keys "a" and "c" and the new key "b" it stops at 2, and the pair lands between them.
  std::size_t at = 0;
  while (at + 1 < names.size() && names[at].IsString() && names[at].AsString() < key) at += 2;
  // An equal key has its value replaced, so adding a file under the same name leaves one pair for
  // it in the list.
  if (at + 1 < names.size() && names[at].IsString() && names[at].AsString() == key) {
    names[at + 1] = value;
    return names;
  }
  names.insert(names.begin() + static_cast<std::ptrdiff_t>(std::min(at, names.size())), {Object::String(key), value});
  return names;
}

}  // namespace

std::string WithEmbeddedFile(std::string_view pdf, const EmbeddedFile& file) {
  const PdfFile source(pdf);
  PdfUpdate update(source);
  const Ref root = source.Root();
  Object catalog = source.Load(root).value;
  if (!catalog.IsDict()) throw PdfError("Файл PDF не читается: каталог не является словарем");

  const Ref stream = update.NewObject();
  Dict params;
  params.Set("Size", Object::Integer(static_cast<long long>(file.data.size())));
  params.Set("ModDate", Object::String(PdfDate(file.modified)));
  Dict streamDict;
  streamDict.Set("Type", Object::Name("EmbeddedFile"));
  streamDict.Set("Subtype", Object::Name(file.mimeType));
  streamDict.Set("Params", Object::Of(std::move(params)));
  update.PutStream(stream, std::move(streamDict), file.data, true);

  const Ref fileEntry = update.NewObject();
  Dict ef;
  ef.Set("F", Object::Reference(stream));
  ef.Set("UF", Object::Reference(stream));
  Dict fileEntryDict;
  fileEntryDict.Set("Type", Object::Name("Filespec"));
  fileEntryDict.Set("F", Object::String(file.name));
  fileEntryDict.Set("UF", TextString(file.name));
  fileEntryDict.Set("Desc", TextString(file.description));
  fileEntryDict.Set("AFRelationship", Object::Name("Data"));
  fileEntryDict.Set("EF", Object::Of(std::move(ef)));
  update.Put(fileEntry, Object::Of(std::move(fileEntryDict)));

  Dict& catalogDict = catalog.AsDict();
  // Get follows references, so a Names dictionary kept as its own object is copied and later
  // written inside the catalog.
  Object names = source.Get(catalogDict, "Names");
  if (!names.IsDict()) names = Object::Of(Dict());
  Object tree = source.Get(names.AsDict(), "EmbeddedFiles");
  if (!tree.IsDict()) tree = Object::Of(Dict());
  // In a tree with Kids the leaves lie in other nodes, and a Names list put at the top would not
  // fit that form.
  if (tree.AsDict().Find("Kids")) throw PdfError("Вложенные файлы PDF записаны деревом, которое программа не дополняет");
  const Object leaves = source.Get(tree.AsDict(), "Names");
  tree.AsDict().Set("Names", Object::Of(WithName(leaves.IsArray() ? leaves.AsArray() : Array(), file.name,
                                                 Object::Reference(fileEntry))));
  names.AsDict().Set("EmbeddedFiles", tree);
  catalogDict.Set("Names", names);
  Object associated = source.Get(catalogDict, "AF");
  Array list = associated.IsArray() ? associated.AsArray() : Array();
  list.push_back(Object::Reference(fileEntry));
  catalogDict.Set("AF", Object::Of(std::move(list)));
  update.Put(root, catalog);
  return update.AppendTo(pdf);
}

std::optional<std::string> ReadEmbeddedFile(const PdfFile& file, std::string_view name, std::size_t maxSize) {
  const Object catalog = file.Load(file.Root()).value;
  if (!catalog.IsDict()) return std::nullopt;
  const Object names = file.Get(catalog.AsDict(), "Names");
  if (!names.IsDict()) return std::nullopt;
  // Find keeps the reference that Get would follow, so the top node can go into the set of visited
  // nodes.
  const Object* top = names.AsDict().Find("EmbeddedFiles");
  if (!top) return std::nullopt;
  // The name tree walked without recursion, each node once.
  std::vector<std::pair<Object, int>> nodes{{*top, 0}};
  std::set<Ref> seen;
  std::size_t visited = 0;
  while (!nodes.empty()) {
    auto [node, depth] = nodes.back();
    nodes.pop_back();
    // Tested before Resolve, which replaces the reference with the value; a kid that points back
    // to an ancestor is dropped here.
    if (node.IsRef() && !seen.insert(node.AsRef()).second) continue;
    if (++visited > kMaxTreeNodes || depth > Parser::kMaxDepth)
      throw PdfError("Файл PDF не читается: дерево вложенных файлов слишком велико");
    node = file.Resolve(node);
    if (!node.IsDict()) continue;
    const Object leaves = file.Get(node.AsDict(), "Names");
    if (leaves.IsArray()) {
      const Array& list = leaves.AsArray();
      // The whole tree is searched without relying on key order, and a last key without a value is
      // passed over.
      for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        if (!list[i].IsString() || list[i].AsString() != name) continue;
        const Object fileEntry = file.Resolve(list[i + 1]);
        // The first entry of that name decides: if it is malformed, the answer is nullopt and the
        // search does not go on.
        if (!fileEntry.IsDict()) return std::nullopt;
        const Object ef = file.Get(fileEntry.AsDict(), "EF");
        if (!ef.IsDict()) return std::nullopt;
        const Object* data = ef.AsDict().Find("F");
        if (!data) data = ef.AsDict().Find("UF");
        if (!data || !data->IsRef()) return std::nullopt;
        return StreamData(file.Load(data->AsRef()), maxSize);
      }
    }
    const Object kids = file.Get(node.AsDict(), "Kids");
    if (kids.IsArray())
      for (const Object& kid : kids.AsArray()) nodes.emplace_back(kid, depth + 1);
  }
  return std::nullopt;
}

}  // namespace vx::pdf
