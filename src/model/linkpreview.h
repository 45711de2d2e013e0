#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// The card of an unfurled link.
class LinkPreview
{
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString siteName MEMBER siteName)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QVariant imageUrl READ qmlImageUrl)
    Q_PROPERTY(QVariant faviconUrl READ qmlFaviconUrl)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QVariant author READ qmlAuthor)

public:
    /// Kept as text; it need not parse as a URL.
    QString url;
    QString title;
    QString siteName;
    QString summary;
    std::optional<QString> imageUrl;
    std::optional<QString> faviconUrl;
    /// The platform: "x", "instagram", "linkedin", "youtube"; any other value is a plain web page.
    QString kind;
    std::optional<QString> author;

    static LinkPreview fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const LinkPreview&, const LinkPreview&) = default;

private:
    QVariant qmlImageUrl() const { return RecordSupport::toVariant(imageUrl); }
    QVariant qmlFaviconUrl() const { return RecordSupport::toVariant(faviconUrl); }
    QVariant qmlAuthor() const { return RecordSupport::toVariant(author); }
};

size_t qHash(const LinkPreview& link, size_t seed = 0);
