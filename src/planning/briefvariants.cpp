/*
 * Converts the typed rows, sections and tiles of a brief into nested variant maps and lists that
 * QML can read by key. `sections` nests the maps made by `row`, and enum values become names on
 * the way. Order is kept and no state is held. The key strings are what readers depend on, so
 * renaming one means changing its readers too.
 */
#include "briefvariants.h"

using namespace Qt::StringLiterals;

namespace BriefVariants {

namespace {

QString kindName(BriefContent::Row::Kind kind)
{
    // Without a default, compilers can warn about a kind that has no name here.
    switch (kind) {
    case BriefContent::Row::Kind::Item:
        return u"item"_s;
    case BriefContent::Row::Kind::Meeting:
        return u"meeting"_s;
    case BriefContent::Row::Kind::Line:
        return u"line"_s;
    }
    return u"line"_s;
}

} // namespace

QVariantMap row(const BriefContent::Row& row)
{
    return {
        {u"kind"_s, kindName(row.kind)},
        {u"id"_s, row.id},
        {u"title"_s, row.title},
        {u"number"_s, row.number},
        {u"dot"_s, row.dot},
        {u"tone"_s, BriefContent::toneName(row.tone)},
        {u"time"_s, row.time},
        {u"length"_s, row.length},
    };
}

QVariantList sections(const QList<BriefContent::Section>& sections)
{
    QVariantList result;
    for (const BriefContent::Section& section : sections) {
        QVariantList rows;
        // A loop variable called `row` would hide the function used here.
        for (const BriefContent::Row& entry : section.rows)
            rows.append(row(entry));
        // A section without rows is still added, with an empty list beside its `emptyText`.
        result.append(QVariantMap{
            {u"key"_s, section.key},
            {u"title"_s, section.title},
            {u"symbol"_s, section.symbol},
            {u"emptyText"_s, section.emptyText},
            {u"rows"_s, rows},
        });
    }
    return result;
}

QVariantList tiles(const QList<BriefContent::Tile>& tiles)
{
    QVariantList result;
    for (const BriefContent::Tile& tile : tiles) {
        result.append(QVariantMap{
            {u"symbol"_s, tile.symbol},
            {u"tone"_s, BriefContent::toneName(tile.tone)},
            {u"value"_s, tile.value},
            {u"label"_s, tile.label},
        });
    }
    return result;
}

} // namespace BriefVariants
