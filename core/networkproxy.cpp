#include "core/networkproxy.h"

#include <QNetworkProxyFactory>
#include <QUrl>

std::optional<QNetworkProxy> proxyForRequest(const QUrl &url)
{
    const bool encrypted = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QList<QNetworkProxy> offered = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    // Qt's rule: the first proxy that can carry the request, a caching HTTP proxy only for plain
    // HTTP (an encrypted request needs a tunnel).
    for (const QNetworkProxy &proxy : offered) {
        const bool httpProxy
            = proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;
        if (!encrypted && httpProxy && proxy.capabilities().testFlag(QNetworkProxy::CachingCapability))
            return proxy;
        if (proxy.isTransparentProxy())
            return proxy;
    }
    return std::nullopt;
}
