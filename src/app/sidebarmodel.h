#pragma once

#include "design/theme.h"
#include "store/listfilter.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Store;

/// The rows of the main window's sidebar between the search box and the footer card, in order:
/// the "Lists" header, the seven fixed lists, the assistants' lists or the invite row (owners
/// only), Completed, the "Connected" header, Starred emails and Slack when the user has such a
/// source, then the Calendar and Review rows. Follows the store: the counts, titles and the rows
/// that show change with the tasks, the user, the members, the connections and the minute clock.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)

public:
    enum class RowKind
    {
        Header,
        List,
        Invite,
        Calendar,
        Review
    };
    Q_ENUM(RowKind)

    /// How a list row's count chip is coloured.
    enum class ChipTone
    {
        /// inkTertiary on ink at 6 %.
        Neutral,
        /// soon on flag at 14 %: Flagged, selected or not.
        Flag,
        /// surface on opaque accent: the selected All row.
        Solid
    };
    Q_ENUM(ChipTone)

    /// The foreground of a list row's icon and title.
    enum class RowTone
    {
        /// accentText.
        Selected,
        /// inkTertiary: the Completed row.
        Muted,
        /// inkSecondary.
        Plain
    };
    Q_ENUM(RowTone)

    enum Role
    {
        /// A `RowKind`.
        RowKindRole = Qt::UserRole + 1,
        /// The row's list (`listFilter`); the All list for rows that are no list.
        FilterRole,
        /// Unique per row: the list's identity, or "header:<title>", "invite", "calendar", "review".
        IdentityRole,
        /// The text shown, verbatim: the list's title (an assistant's name), a header or a destination.
        TitleRole,
        /// The symbol of the icon; empty when the row draws a logo or an initial.
        SymbolRole,
        /// "GmailLogo" or "SlackLogo" for the connected lists, else empty.
        LogoRole,
        /// An assistant's initial, upper-cased; empty for other rows.
        InitialRole,
        /// How many tasks the list holds.
        CountRole,
        /// The count with at least two digits ("07").
        CountTextRole,
        /// The shortcut digit of the seven fixed lists (1 to 7); 0 for every other row.
        NumberRole,
        /// A colour dot in the list's tint follows the title (Work and Personal).
        HasDotRole,
        /// The "Connected" header stands further from what precedes it.
        SpacedRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        RowKind kind = RowKind::List;
        ListFilter filter;
        QString identity;
        QString title;
        QString symbol;
        QString logo;
        QString initial;
        qsizetype count = 0;
        int number = 0;
        bool hasDot = false;
        bool spaced = false;

        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit SidebarModel(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);

    /// The rows for the store's current state; without a store, those of a signed-out user.
    static QList<Row> rows(Store* store);
    /// "%02d": at least two digits.
    static QString countText(qsizetype count);

    Q_INVOKABLE static SidebarModel::ChipTone chipTone(const ListFilter& filter, bool selected);
    Q_INVOKABLE static SidebarModel::RowTone rowTone(const ListFilter& filter, bool selected);
    /// The list's colour under `appearance`: a palette colour or the list's own adaptive colour.
    Q_INVOKABLE static QColor tintColor(const ListFilter& filter, Theme::Appearance appearance);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Reads the rows again and applies what changed.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void storeChanged();

private:
    QPointer<Store> m_store;
    QList<Row> m_rows;
};
