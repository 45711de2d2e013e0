#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// One block of an article's body: `t` is its kind, `x` its text (or, for an image, its address).
class ArticleBlock
{
    Q_GADGET
    Q_PROPERTY(QString t MEMBER t)
    Q_PROPERTY(QString x MEMBER x)
    Q_PROPERTY(Kind kind READ kind)

public:
    enum class Kind
    {
        Image,
        Heading,
        Quote,
        ListItem,
        Paragraph,
    };
    Q_ENUM(Kind)

    QString t;
    QString x;

    /// "img", "h", "q" and "li" by exact, case-sensitive match; any other kind is a paragraph.
    Kind kind() const;

    static ArticleBlock fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const ArticleBlock&, const ArticleBlock&) = default;
};

size_t qHash(const ArticleBlock& block, size_t seed = 0);

/// A saved link as the reader shows it, extracted by the server.
class Article
{
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QVariant byline READ qmlByline)
    Q_PROPERTY(QVariant site READ qmlSite)
    Q_PROPERTY(QVariant image READ qmlImage)
    Q_PROPERTY(QList<ArticleBlock> blocks MEMBER blocks)
    Q_PROPERTY(qint64 words MEMBER words)
    Q_PROPERTY(qint64 minutes MEMBER minutes)
    Q_PROPERTY(QVariant tldr READ qmlTldr)
    Q_PROPERTY(QVariant video READ qmlVideo)

public:
    using Block = ArticleBlock;

    QString url;
    QString title;
    std::optional<QString> byline;
    std::optional<QString> site;
    std::optional<QString> image;
    /// The body in reading order.
    QList<Block> blocks;
    qint64 words = 0;
    /// Reading time.
    qint64 minutes = 0;
    std::optional<QString> tldr;
    /// Present when the article is a video; the video itself is watched at `url`.
    std::optional<QString> video;

    static Article fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Article&, const Article&) = default;

private:
    QVariant qmlByline() const { return RecordSupport::toVariant(byline); }
    QVariant qmlSite() const { return RecordSupport::toVariant(site); }
    QVariant qmlImage() const { return RecordSupport::toVariant(image); }
    QVariant qmlTldr() const { return RecordSupport::toVariant(tldr); }
    QVariant qmlVideo() const { return RecordSupport::toVariant(video); }
};
