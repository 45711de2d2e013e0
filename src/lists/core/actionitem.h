#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

/// One entry of what acts on tasks around a row (its menu, a swipe edge, the bulk bar): what the
/// view draws and the action id it hands back when the entry is chosen. Menus are built from these
/// lists, so an entry that does not apply is absent rather than hidden.
struct ActionItem
{
    enum class Kind
    {
        Action,
        /// Holds `children`.
        Submenu,
        Separator,
        /// A choice of a picker: drawn with a check mark when `checked`.
        Option,
        /// The title of the entries that follow; not chosen.
        Section,
    };

    /// The colour of a swipe button or bulk tile, resolved by the view for its appearance.
    enum class Tint
    {
        None,
        Accent,
        Flag,
        ReadLater,
        Work,
        Personal,
        Late,
        Deadline,
        Repeat,
        Delegate,
    };

    Kind kind = Kind::Action;
    /// What `TaskActions` runs; empty for separators and submenus.
    QString id;
    QString title;
    QString symbol;
    Tint tint = Tint::None;
    bool destructive = false;
    bool checked = false;
    QList<ActionItem> children;

    static ActionItem action(
        const QString& id, const QString& title, const QString& symbol = {}, Tint tint = Tint::None)
    {
        return ActionItem{Kind::Action, id, title, symbol, tint, false, false, {}};
    }
    static ActionItem destructiveAction(const QString& id, const QString& title, const QString& symbol = {})
    {
        return ActionItem{Kind::Action, id, title, symbol, Tint::None, true, false, {}};
    }
    static ActionItem option(const QString& id, const QString& title, const QString& symbol, bool checked)
    {
        return ActionItem{Kind::Option, id, title, symbol, Tint::None, false, checked, {}};
    }
    static ActionItem submenu(const QString& title, const QString& symbol, const QList<ActionItem>& children)
    {
        return ActionItem{Kind::Submenu, {}, title, symbol, Tint::None, false, false, children};
    }
    static ActionItem section(const QString& title)
    {
        return ActionItem{Kind::Section, {}, title, {}, Tint::None, false, false, {}};
    }
    static ActionItem separator() { return ActionItem{Kind::Separator, {}, {}, {}, Tint::None, false, false, {}}; }

    /// {kind: "action"|"submenu"|"separator"|"option"|"section", id, title, symbol, tint (a `Tint` value),
    /// destructive, checked, children}, for the views.
    QVariantMap toVariant() const;
    static QVariantList toVariantList(const QList<ActionItem>& items);

    friend bool operator==(const ActionItem&, const ActionItem&) = default;
};
