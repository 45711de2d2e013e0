/*
 * Reads and writes a saved article and its body blocks as JSON. A block keeps its kind as the raw
 * text it came with, and `kind` interprets that text on demand.
 */
#include "article.h"

using namespace JsonCodec;
using namespace Qt::StringLiterals;

// Compares anew on each call, so a changed `t` takes effect at once. "H" or an unknown kind yields
// `Paragraph`, while `toJson` still writes the original text.
ArticleBlock::Kind ArticleBlock::kind() const
{
    if (t == u"img"_s)
        return Kind::Image;
    if (t == u"h"_s)
        return Kind::Heading;
    if (t == u"q"_s)
        return Kind::Quote;
    if (t == u"li"_s)
        return Kind::ListItem;
    return Kind::Paragraph;
}

ArticleBlock ArticleBlock::fromJson(const Json& json)
{
    ArticleBlock block;
    block.t = required<QString>(json, "t");
    block.x = required<QString>(json, "x");
    return block;
}

Json ArticleBlock::toJson() const
{
    Json json = Json::object();
    put(json, "t", t);
    put(json, "x", x);
    return json;
}

size_t qHash(const ArticleBlock& block, size_t seed)
{
    // Uses both fields that `==` compares, so equal blocks hash alike.
    return qHashMulti(seed, block.t, block.x);
}

Article Article::fromJson(const Json& json)
{
    Article article;
    article.url = required<QString>(json, "url");
    article.title = required<QString>(json, "title");
    article.byline = optional<QString>(json, "byline");
    article.site = optional<QString>(json, "site");
    article.image = optional<QString>(json, "image");
    // The list itself must be present, unlike the optional texts around it.
    article.blocks = required<QList<Block>>(json, "blocks");
    article.words = required<qint64>(json, "words");
    article.minutes = required<qint64>(json, "minutes");
    article.tldr = optional<QString>(json, "tldr");
    article.video = optional<QString>(json, "video");
    return article;
}

Json Article::toJson() const
{
    Json json = Json::object();
    put(json, "url", url);
    put(json, "title", title);
    put(json, "byline", byline);
    put(json, "site", site);
    put(json, "image", image);
    put(json, "blocks", blocks);
    put(json, "words", words);
    put(json, "minutes", minutes);
    put(json, "tldr", tldr);
    put(json, "video", video);
    return json;
}
