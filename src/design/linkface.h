#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class LinkPreview;

/// What a link thumbnail shows when the link has no image: the source's name and initial and a
/// gradient by network. Exposed to QML as `LinkFace`.
class LinkFace : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LinkFace(QObject* parent = nullptr);

    /// The name of the site or network of a link: "X", "Instagram", "LinkedIn", "YouTube", "TikTok"
    /// for those kinds (exact, case-sensitive), the site name otherwise.
    Q_INVOKABLE static QString displaySource(const QString& kind, const QString& siteName);
    static QString displaySource(const LinkPreview& link);
    /// The first character of `source`, upper-cased; empty for an empty source.
    Q_INVOKABLE static QString initial(const QString& source);
    /// The gradient stops of a link's kind, first to last, drawn top-leading to bottom-trailing.
    Q_INVOKABLE static QList<QColor> fallbackGradient(const QString& kind);
    /// The link's image address when it has one that parses as a URL; none otherwise.
    static std::optional<QUrl> imageUrl(const std::optional<QString>& text);
    /// For QML: `text` is a string, or null/undefined for none. An empty URL means none.
    Q_INVOKABLE static QUrl imageUrl(const QVariant& text);
};
