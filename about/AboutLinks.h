#pragma once
// The maker's two addresses of the About box: what the labels show and what
// the desktop is asked to open.
#include <string>

namespace vx {

// As configured for the build.
std::string MakerWebAddress();
std::string MakerEmail();

// The web address as the label shows it: without its scheme or final "/".
std::string WebLinkText(const std::string& address);
// "http://" + host + "/", whether or not the address carries the scheme.
std::string WebLinkTarget(const std::string& address);
// "mailto:" + address.
std::string MailLinkTarget(const std::string& email);

}  // namespace vx
