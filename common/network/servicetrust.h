#pragma once

namespace KX {

// Adds the authorities of the local service named by the server configuration to the trust list
// of every TLS road: Qt's default configuration (API requests, downloads, the push channel) and
// the libcurl thread. Verification stays on. Nothing changes when no service file is named.
// Returns false when a named service file was refused; the caller stops the start.
bool InstallServiceTrust();

} // namespace KX
