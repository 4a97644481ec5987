/*
 * Derives both link forms from one configured address, the target being rebuilt from the label's
 * text so that the two name the same host.
 */
#include "about/AboutLinks.h"

#include "common/TextFile.h"

namespace vx {

std::string MakerWebAddress() { return VEXPLOT_MAKER_URL; }
std::string MakerEmail() { return VEXPLOT_MAKER_EMAIL; }

std::string WebLinkText(const std::string& address) {
  std::string host = address;
  for (const char* scheme : {"http://", "https://"})
    if (StartsWith(host, scheme)) host.erase(0, std::string(scheme).size());
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::string WebLinkTarget(const std::string& address) {
  const std::string scheme = StartsWith(address, "https://") ? "https://" : "http://";
  return scheme + WebLinkText(address) + "/";
}

std::string MailLinkTarget(const std::string& email) { return "mailto:" + email; }

}  // namespace vx
