#pragma once

#include <QNetworkProxy>

#include <optional>

class QUrl;

// The proxy a request to `url` goes through, picked the way Qt's own HTTP access picks it for the
// form posts: from the application's proxy settings, which follow the system's (http_proxy,
// https_proxy, no_proxy; a loopback server is always reached directly). Transfers made outside Qt
// take their proxy from here so that every request of the program goes the same way. NoProxy means
// a direct connection; nothing means none of the configured proxies can carry the request.
std::optional<QNetworkProxy> proxyForRequest(const QUrl &url);
