/*
 * Turns entries into maps and lists that QML can read; toVariant() and toVariantList() call each
 * other to go down through submenus.
 */
#include "actionitem.h"

using namespace Qt::StringLiterals;

namespace {

QString kindName(ActionItem::Kind kind)
{
    switch (kind) {
    case ActionItem::Kind::Action:
        return u"action"_s;
    case ActionItem::Kind::Submenu:
        return u"submenu"_s;
    case ActionItem::Kind::Separator:
        return u"separator"_s;
    case ActionItem::Kind::Option:
        return u"option"_s;
    case ActionItem::Kind::Section:
        return u"section"_s;
    }
    // Reached only by a value outside the enum; without a default case, a compiler can warn about
    // a kind left out above.
    return {};
}

} // namespace

QVariantMap ActionItem::toVariant() const
{
    // Each kind gets the same keys, so a separator also has a title and a list of children, both
    // empty.
    return {
        {u"kind"_s, kindName(kind)},
        {u"id"_s, id},
        {u"title"_s, title},
        {u"symbol"_s, symbol},
        {u"tint"_s, int(tint)},
        {u"destructive"_s, destructive},
        {u"checked"_s, checked},
        {u"children"_s, toVariantList(children)},
    };
}

QVariantList ActionItem::toVariantList(const QList<ActionItem>& items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const ActionItem& item : items)
        list.append(item.toVariant());
    return list;
}
