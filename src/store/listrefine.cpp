/*
 * Turns a choice of list filters and a sort order into compact JSON text and back, and supplies
 * the names and icons that stand for each choice. The filters live together as bits of one byte,
 * which `setShown` alone writes here, while the sort order is a separate field. `encode` and
 * `decode` both go through `rawValue`, so one table serves both directions. `toggled` and
 * `sortedBy` leave the object as it is and return a changed copy.
 */
#include "listrefine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Finds the value by comparing `raw` with the `rawValue` of each candidate, so there is no second
// table to keep in step. The match is exact: "Date" does not find "date".
template <typename E, size_t N> std::optional<E> caseNamed(const E (&cases)[N], const QString& raw)
{
    for (E value : cases) {
        if (ListRefine::rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace

QList<ListRefine::Show> ListRefine::shown() const
{
    QList<Show> result;
    for (Show filter : allShows) {
        if (shows(filter))
            result.append(filter);
    }
    return result;
}

void ListRefine::setShown(Show filter, bool on)
{
    // Only this filter's bit changes, so setting it twice is harmless. The operators compute in
    // int, hence the cast, which keeps just the low eight bits.
    m_shows = on ? quint8(m_shows | bit(filter)) : quint8(m_shows & ~bit(filter));
}

ListRefine ListRefine::toggled(Show filter) const
{
    ListRefine copy = *this;
    copy.setShown(filter, !shows(filter));
    return copy;
}

ListRefine ListRefine::sortedBy(Sort order) const
{
    ListRefine copy = *this;
    copy.sort = order;
    return copy;
}

// All or nothing: one unknown name, wrong type or missing key gives a default `ListRefine`, never
// a partly read one. Other keys in the object are ignored.
ListRefine ListRefine::decode(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QJsonValue show = object.value("show"_L1);
    const QJsonValue sort = object.value("sort"_L1);
    // A missing key reads as an undefined value, which fails these tests too.
    if (!show.isArray() || !sort.isString())
        return {};
    ListRefine result;
    const std::optional<Sort> order = caseNamed(allSorts, sort.toString());
    if (!order)
        return {};
    result.sort = *order;
    // Order and repeats in the array don't matter: ["link","flagged","link"] sets two bits.
    for (const QJsonValue& raw : show.toArray()) {
        const std::optional<Show> filter = raw.isString() ? caseNamed(allShows, raw.toString()) : std::nullopt;
        if (!filter)
            return {};
        result.setShown(*filter, true);
    }
    return result;
}

QString ListRefine::encode() const
{
    // `shown` walks `allShows`, so the same choice gives the same text whatever order the filters
    // were switched on in, for example {"show":["flagged"],"sort":"date"}.
    QJsonArray show;
    for (Show filter : shown())
        show.append(rawValue(filter));
    // The document writes keys in name order, which puts "show" before "sort".
    const QJsonObject object{{u"show"_s, show}, {u"sort"_s, rawValue(sort)}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// These strings are the encoded form: after renaming one, `decode` rejects text written with the
// old name.
QString ListRefine::rawValue(Show filter)
{
    switch (filter) {
    case Show::Flagged:
        return u"flagged"_s;
    case Show::Reminder:
        return u"reminder"_s;
    case Show::Deadline:
        return u"deadline"_s;
    case Show::Undated:
        return u"undated"_s;
    case Show::Link:
        return u"link"_s;
    case Show::Messages:
        return u"messages"_s;
    case Show::Repeating:
        return u"repeating"_s;
    }
    // Reached only by a value outside the enumerators. Without a `default` case, compilers can
    // warn when a new enumerator is not handled.
    return {};
}

QString ListRefine::rawValue(Sort order)
{
    switch (order) {
    case Sort::Smart:
        return u"smart"_s;
    case Sort::Date:
        return u"date"_s;
    case Sort::Newest:
        return u"newest"_s;
    case Sort::Title:
        return u"title"_s;
    }
    return {};
}

// Translated at each call, so the text varies with the language; `rawValue` is the stable name to
// store or compare.
QString ListRefine::label(Show filter)
{
    switch (filter) {
    case Show::Flagged:
        return QObject::tr("Flagged");
    case Show::Reminder:
        return QObject::tr("With a reminder");
    case Show::Deadline:
        return QObject::tr("With a deadline");
    case Show::Undated:
        return QObject::tr("No date");
    case Show::Link:
        return QObject::tr("With a link");
    case Show::Messages:
        return QObject::tr("With messages");
    case Show::Repeating:
        return QObject::tr("Repeating");
    }
    return {};
}

QString ListRefine::icon(Show filter)
{
    switch (filter) {
    case Show::Flagged:
        return u"flag.fill"_s;
    case Show::Reminder:
        return u"bell.fill"_s;
    case Show::Deadline:
        return u"calendar"_s;
    case Show::Undated:
        return u"calendar.badge.minus"_s;
    case Show::Link:
        return u"link"_s;
    case Show::Messages:
        return u"bubble.left.fill"_s;
    case Show::Repeating:
        return u"repeat"_s;
    }
    return {};
}

QString ListRefine::label(Sort order)
{
    switch (order) {
    case Sort::Smart:
        return QObject::tr("Smart order");
    case Sort::Date:
        return QObject::tr("Date");
    case Sort::Newest:
        return QObject::tr("Recently added");
    case Sort::Title:
        return QObject::tr("Title");
    }
    return {};
}
