#include "urlopener.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

QUrl UrlOpener::outgoing(const QUrl& url)
{
    if (url.scheme().compare(u"mailto"_s, Qt::CaseInsensitive) != 0)
        return url;
    // Field names are compared as they read once decoded, without regard to case: "%61ttach" and
    // "ATTACH" are "attach" to a mail program too.
    static const QStringList kept{u"subject"_s, u"body"_s, u"cc"_s, u"bcc"_s};
    QUrlQuery query;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
    for (const auto& [name, value] : items) {
        const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
        if (kept.contains(decoded, Qt::CaseInsensitive))
            query.addQueryItem(name, value);
    }
    QUrl result = url;
    result.setFragment(QString());
    if (query.isEmpty())
        result.setQuery(QString());
    else
        result.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return result;
}
