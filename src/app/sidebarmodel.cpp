/*
 * Builds the sidebar's rows from the store's state and serves them to QML as a flat list model. A
 * store signal leads to `refresh`, which has `rows` compute a whole new list, compares it with the
 * one held in `m_rows` and tells the views only what differs. Row identities decide between a full
 * reset and updates in place, so they have to stay unique and stable from one computation to the
 * next. The tone and tint functions hold no state: they map a list and its selection or appearance
 * to a colour choice.
 */
#include "sidebarmodel.h"

#include "detail/core/avatar.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/store.h"
#include "store/storelists.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

SidebarModel::Row header(const QString& title, bool spaced)
{
    SidebarModel::Row row;
    row.kind = SidebarModel::RowKind::Header;
    row.identity = u"header:"_s + title;
    row.title = title;
    row.spaced = spaced;
    return row;
}

// Leaves the filter, count and number at their defaults, since these rows open something other
// than a list.
SidebarModel::Row destination(
    SidebarModel::RowKind kind, const QString& identity, const QString& symbol, const QString& title)
{
    SidebarModel::Row row;
    row.kind = kind;
    row.identity = identity;
    row.symbol = symbol;
    row.title = title;
    return row;
}

} // namespace

// Filled before a store is set, so that a view bound early already finds the headers, the fixed
// lists with a count of 0 and the destinations.
SidebarModel::SidebarModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_rows(rows(nullptr))
{ }

void SidebarModel::setStore(Store* store)
{
    if (m_store == store)
        return;
    // Without this the previous store, if it lives on, would keep triggering refreshes of rows
    // that no longer come from it.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        for (auto signal : {&Store::tasksChanged, &Store::meChanged, &Store::membersChanged, &Store::connectionsChanged,
                 &Store::clockChanged})
            connect(m_store, signal, this, &SidebarModel::refresh);
    }
    // The rows are replaced before the signal goes out, so that a handler of `storeChanged` reads
    // those of the new store.
    refresh();
    Q_EMIT storeChanged();
}

// The order of the appends is the order on screen. It reads only the store it is given, and null
// is allowed: titles then come from the filters and counts are 0.
QList<SidebarModel::Row> SidebarModel::rows(Store* store)
{
    QList<Row> result;
    auto listRow = [store](const ListFilter& filter, int number) {
        Row row;
        row.kind = RowKind::List;
        row.filter = filter;
        row.identity = filter.identity();
        row.title = store ? StoreLists::listTitle(*store, filter) : filter.title();
        row.count = store ? StoreLists::listCount(*store, filter) : 0;
        row.number = number;
        row.hasDot = filter.kind() == ListFilter::Kind::Work || filter.kind() == ListFilter::Kind::Perso;
        // Each case fills at most one of logo, initial and symbol, so the delegate has a single
        // icon to draw.
        switch (filter.kind()) {
        case ListFilter::Kind::Email:
            row.logo = u"GmailLogo"_s;
            break;
        case ListFilter::Kind::Slack:
            row.logo = u"SlackLogo"_s;
            break;
        case ListFilter::Kind::Delegated:
            // When the member is not found the initial stays empty and the row is still listed.
            if (store) {
                if (const auto member = store->members().constFind(filter.memberId());
                    member != store->members().cend())
                    row.initial = Avatar::initials(member->name);
            }
            break;
        default:
            row.symbol = filter.symbol();
            break;
        }
        return row;
    };

    result.append(header(tr("Lists"), false));
    const QList<ListFilter> numbered = SplitRootState::numberedLists();
    // The number is the position plus one: index 0 gets 1, which leaves 0 to mean no shortcut.
    for (qsizetype i = 0; i < numbered.size(); ++i)
        result.append(listRow(numbered.at(i), int(i) + 1));

    // A missing store or user stops the test early, so both count as not being an owner: neither
    // assistants nor the invite row are added.
    if (store && store->me() && store->me()->role == u"owner") {
        const QList<Member> team = store->assistants();
        for (const Member& member : team)
            result.append(listRow(ListFilter::delegated(member.id), 0));
        if (team.isEmpty())
            result.append(destination(RowKind::Invite, u"invite"_s, u"person.badge.plus"_s, tr("Invite Zelvie")));
    }
    result.append(listRow(ListFilter::completed(), 0));

    result.append(header(tr("Connected"), true));
    if (store && StoreLists::hasEmailSource(*store))
        result.append(listRow(ListFilter::email(), 0));
    if (store && StoreLists::hasSlackSource(*store))
        result.append(listRow(ListFilter::slack(), 0));

    result.append(destination(RowKind::Calendar, u"calendar"_s, u"calendar"_s, tr("Calendar")));
    result.append(destination(RowKind::Review, u"review"_s, u"chart.bar.doc.horizontal"_s, tr("Review")));
    return result;
}

// Two is a minimum width, not a limit: 0 gives "00", 7 gives "07" and 123 stays "123".
QString SidebarModel::countText(qsizetype count)
{
    return u"%1"_s.arg(count, 2, 10, QLatin1Char('0'));
}

SidebarModel::ChipTone SidebarModel::chipTone(const ListFilter& filter, bool selected)
{
    if (filter.kind() == ListFilter::Kind::Flagged)
        return ChipTone::Flag;
    if (filter.kind() == ListFilter::Kind::All && selected)
        return ChipTone::Solid;
    return ChipTone::Neutral;
}

// Selection is tested first, so a selected Completed row is drawn as selected, not muted.
SidebarModel::RowTone SidebarModel::rowTone(const ListFilter& filter, bool selected)
{
    if (selected)
        return RowTone::Selected;
    if (filter.kind() == ListFilter::Kind::Completed)
        return RowTone::Muted;
    return RowTone::Plain;
}

// A tint with its own pair of colours wins over the palette; one that is neither in that set nor
// named below falls back to the accent.
QColor SidebarModel::tintColor(const ListFilter& filter, Theme::Appearance appearance)
{
    const ListFilter::Tint tint = filter.tint();
    if (const auto own = ListFilter::ownTint(tint)) {
        return Theme::dynamicColor(appearance, QColor::fromRgb(QRgb(own->dark)), QColor::fromRgb(QRgb(own->light)));
    }
    switch (tint) {
    case ListFilter::Tint::Accent:
        return Theme::paletteColor(Theme::PaletteColor::Accent, appearance);
    case ListFilter::Tint::InkFaint:
        return Theme::paletteColor(Theme::PaletteColor::InkFaint, appearance);
    case ListFilter::Tint::Work:
        return Theme::paletteColor(Theme::PaletteColor::Work, appearance);
    case ListFilter::Tint::Personal:
        return Theme::paletteColor(Theme::PaletteColor::Personal, appearance);
    case ListFilter::Tint::Flag:
        return Theme::paletteColor(Theme::PaletteColor::Flag, appearance);
    case ListFilter::Tint::Delegate:
        return Theme::paletteColor(Theme::PaletteColor::Delegate, appearance);
    default:
        return Theme::paletteColor(Theme::PaletteColor::Accent, appearance);
    }
}

// A list has no children: returning the size for a valid parent would make each row look like the
// root of another list.
int SidebarModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes that are out of range or belong to another model before `at` is called with
    // their row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case RowKindRole:
        return int(row.kind);
    case FilterRole:
        return QVariant::fromValue(row.filter);
    case IdentityRole:
        return row.identity;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SymbolRole:
        return row.symbol;
    case LogoRole:
        return row.logo;
    case InitialRole:
        return row.initial;
    case CountRole:
        return qint64(row.count);
    case CountTextRole:
        return countText(row.count);
    case NumberRole:
        return row.number;
    case HasDotRole:
        return row.hasDot;
    case SpacedRole:
        return row.spaced;
    default:
        return {};
    }
}

// The base class's names are not merged in, so QML reaches the title through `title` and not
// through `display`.
QHash<int, QByteArray> SidebarModel::roleNames() const
{
    return {
        {RowKindRole, "rowKind"},
        {FilterRole, "filter"},
        {IdentityRole, "identity"},
        {TitleRole, "title"},
        {SymbolRole, "symbol"},
        {LogoRole, "logo"},
        {InitialRole, "initial"},
        {CountRole, "count"},
        {CountTextRole, "countText"},
        {NumberRole, "number"},
        {HasDotRole, "hasDot"},
        {SpacedRole, "spaced"},
    };
}

void SidebarModel::refresh()
{
    QList<Row> next = rows(m_store);
    // The sizes are compared first because `std::equal` reads as many elements of `m_rows` as
    // `next` has. One assistant replaced by another keeps the size but changes an identity, hence
    // a reset; a count going from 3 to 4 does not.
    const bool sameRows = next.size() == m_rows.size()
        && std::equal(next.cbegin(), next.cend(), m_rows.cbegin(),
            [](const Row& a, const Row& b) { return a.identity == b.identity; });
    if (!sameRows) {
        // A row came or went (an assistant, a connected source, the user): few rows, one reset.
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next.at(i) == m_rows.at(i))
            continue;
        // Stored before the signal, as views read the row back while handling it. No roles are
        // named, so all of them count as changed.
        m_rows[i] = next.at(i);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}
