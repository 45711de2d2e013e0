/*
 * Answers what to show for a link without an image, by plain lookups on its kind that keep no
 * state, and turns the image address text into a URL. The overloads taking a LinkPreview or a
 * QVariant unpack their argument and leave the work to the other one.
 */
#include "linkface.h"

#include "model/graphemes.h"
#include "model/linkpreview.h"

using namespace Qt::StringLiterals;

namespace {
QColor rgb(qreal red, qreal green, qreal blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}
} // namespace

LinkFace::LinkFace(QObject* parent)
    : QObject(parent)
{ }

QString LinkFace::displaySource(const QString& kind, const QString& siteName)
{
    if (kind == u"x")
        return u"X"_s;
    if (kind == u"instagram")
        return u"Instagram"_s;
    if (kind == u"linkedin")
        return u"LinkedIn"_s;
    if (kind == u"youtube")
        return u"YouTube"_s;
    if (kind == u"tiktok")
        return u"TikTok"_s;
    // Any other kind, a differently cased one such as "YouTube" included, ends here, and an empty
    // site name stays empty.
    return siteName;
}

QString LinkFace::displaySource(const LinkPreview& link)
{
    return displaySource(link.kind, link.siteName);
}

// Upper-casing can lengthen the text: "ß" becomes "SS".
QString LinkFace::initial(const QString& source)
{
    // One user-perceived character: an accented letter or an emoji stays whole.
    return Graphemes::left(source, 1).toUpper();
}

QList<QColor> LinkFace::fallbackGradient(const QString& kind)
{
    if (kind == u"x")
        return {rgb(0.2, 0.2, 0.2), rgb(0.07, 0.07, 0.07)};
    if (kind == u"instagram")
        return {rgb(0.96, 0.76, 0.55), rgb(0.83, 0.35, 0.31), rgb(0.42, 0.23, 0.40)};
    if (kind == u"linkedin")
        return {rgb(0.18, 0.50, 0.82), rgb(0.04, 0.31, 0.59)};
    if (kind == u"youtube")
        return {rgb(0.90, 0.20, 0.15), rgb(0.60, 0.05, 0.05)};
    // The neutral pair serves every kind not listed above, "tiktok" among them although it has a
    // name of its own.
    return {rgb(0.62, 0.60, 0.56), rgb(0.42, 0.40, 0.37)};
}

std::optional<QUrl> LinkFace::imageUrl(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Strict mode rejects malformed text instead of repairing it. A relative address still passes;
    // RemoteImage::isFetchable later asks for a scheme and host.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QUrl LinkFace::imageUrl(const QVariant& text)
{
    // Other types, such as a number from QML, count as no address rather than being converted to
    // text.
    if (!text.isValid() || text.isNull() || text.metaType() != QMetaType::fromType<QString>())
        return {};
    return imageUrl(std::optional(text.toString())).value_or(QUrl());
}
