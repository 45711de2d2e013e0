/*
 * Wraps one iCalendar task in libical's component tree. `parse` picks the VTODO and hands the
 * whole tree to a `Vtodo`, whose getters look their property up at the time of the call.
 * `completed` edits a copy and returns its text, so the parsed tree keeps its content. Even the
 * const methods move libical's cursors inside the component, so one object must not be read from
 * two threads at once, nor one loop over its properties be nested in another.
 */
#include "import/core/vtodo.h"

#include <libical/ical.h>

using namespace Qt::StringLiterals;

namespace {

// A null pointer becomes none, while "" stays a present but empty string.
std::optional<QString> optionalText(const char* value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// Whole seconds: the milliseconds of `instant` are dropped. The 0 marks a date-time rather than a
// date.
icaltimetype utcTime(const QDateTime& instant)
{
    return icaltime_from_timet_with_zone(instant.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

// Reads the fields as UTC without looking at the time's zone, so it suits properties that
// iCalendar defines in UTC, such as CREATED and absolute triggers. A date without a time becomes
// midnight UTC.
std::optional<QDateTime> utcInstant(const icaltimetype& time)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    if (time.is_date)
        return QDateTime(QDate(time.year, time.month, time.day), QTime(0, 0), Qt::UTC);
    return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second), Qt::UTC);
}

// Leaves exactly one property of the kind, however many there were. The component owns
// `replacement` afterwards.
void replaceProperty(icalcomponent* todo, icalproperty_kind kind, icalproperty* replacement)
{
    // Asks for the first one again after each removal, so no cursor has to survive the change to
    // the list.
    while (icalproperty* old = icalcomponent_get_first_property(todo, kind)) {
        icalcomponent_remove_property(todo, old);
        // Removing a property only detaches it; without this call it would leak.
        icalproperty_free(old);
    }
    icalcomponent_add_property(todo, replacement);
}

} // namespace

// Frees the whole tree, including the VTODO that `m_todo` points to, which must therefore not be
// freed by itself.
void Vtodo::Deleter::operator()(icalcomponent_impl* root) const
{
    icalcomponent_free(root);
}

Vtodo::Vtodo(icalcomponent_impl* root, icalcomponent_impl* todo)
    : m_root(root)
    , m_todo(todo)
{ }

// Moving hands over the root pointer while the tree stays where it is in memory, so the copied
// `m_todo` remains valid in the new object.
Vtodo::Vtodo(Vtodo&&) noexcept = default;
Vtodo& Vtodo::operator=(Vtodo&&) noexcept = default;
Vtodo::~Vtodo() = default;

std::optional<Vtodo> Vtodo::parse(const QByteArray& text)
{
    icalcomponent* root = icalparser_parse_string(text.constData());
    if (!root)
        return std::nullopt;
    icalcomponent* todo = icalcomponent_isa(root) == ICAL_VTODO_COMPONENT
        ? root
        : icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT);
    // A series with changed occurrences comes as several VTODOs of one UID: the master has no
    // RECURRENCE-ID.
    while (todo && icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY)) {
        // For a bare VTODO, `root` is the task itself and has no further VTODO inside, so the
        // search ends here. When all VTODOs carry a RECURRENCE-ID, the last one is kept.
        icalcomponent* next = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT);
        if (!next)
            break;
        todo = next;
    }
    if (!todo) {
        // No `Vtodo` owns the tree yet, so it has to be freed by hand on this path.
        icalcomponent_free(root);
        return std::nullopt;
    }
    return Vtodo(root, todo);
}

QString Vtodo::uid() const
{
    return QString::fromUtf8(icalcomponent_get_uid(m_todo));
}

bool Vtodo::isClosed() const
{
    // The presence of the property is enough; its time is not read.
    if (icalcomponent_get_first_property(m_todo, ICAL_COMPLETED_PROPERTY))
        return true;
    if (icalproperty* percent = icalcomponent_get_first_property(m_todo, ICAL_PERCENTCOMPLETE_PROPERTY)) {
        if (icalproperty_get_percentcomplete(percent) >= 100)
            return true;
    }
    const icalproperty_status status = icalcomponent_get_status(m_todo);
    // A task without a STATUS counts as open: it matches neither value.
    return status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED;
}

bool Vtodo::hasRecurrenceId() const
{
    return icalcomponent_get_first_property(m_todo, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

std::optional<QString> Vtodo::summary() const
{
    icalproperty* property = icalcomponent_get_first_property(m_todo, ICAL_SUMMARY_PROPERTY);
    return property ? optionalText(icalproperty_get_summary(property)) : std::nullopt;
}

std::optional<QString> Vtodo::description() const
{
    icalproperty* property = icalcomponent_get_first_property(m_todo, ICAL_DESCRIPTION_PROPERTY);
    return property ? optionalText(icalproperty_get_description(property)) : std::nullopt;
}

std::optional<QString> Vtodo::url() const
{
    icalproperty* property = icalcomponent_get_first_property(m_todo, ICAL_URL_PROPERTY);
    return property ? optionalText(icalproperty_get_url(property)) : std::nullopt;
}

// None when DUE is absent, null or not a real date; `alertDate` then falls back on the alarms.
std::optional<Vtodo::Due> Vtodo::due() const
{
    icalproperty* property = icalcomponent_get_first_property(m_todo, ICAL_DUE_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_due(property);
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    Due due;
    due.date = QDate(time.year, time.month, time.day);
    if (!due.date.isValid())
        return std::nullopt;
    // `time` stays none here, which differs from midnight: `alertDate` puts 09:00 in its place.
    if (time.is_date)
        return due;
    due.time = QTime(time.hour, time.minute, time.second);
    if (icaltime_is_utc(time)) {
        due.zone = QTimeZone::utc();
    } else if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
        // An unknown TZID gives none, as for a floating time, and `alertDate` then takes the
        // user's zone. "TZID=Europe/Paris" with 14:30 stays 14:30 in Paris.
        due.zone = zoneForTzid(QByteArray(icalparameter_get_tzid(tzid)));
    }
    return due;
}

// Gives one entry per alarm, with none for an alarm whose trigger is missing or relative, so the
// entries line up with the alarms.
QList<std::optional<QDateTime>> Vtodo::alarmTimes() const
{
    QList<std::optional<QDateTime>> times;
    for (icalcomponent* alarm = icalcomponent_get_first_component(m_todo, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(m_todo, ICAL_VALARM_COMPONENT)) {
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger) {
            times.append(std::nullopt);
            continue;
        }
        // An absolute trigger is a UTC date-time; a relative one is a duration and has none.
        times.append(utcInstant(icalproperty_get_trigger(trigger).time));
    }
    return times;
}

int Vtodo::priority() const
{
    icalproperty* property = icalcomponent_get_first_property(m_todo, ICAL_PRIORITY_PROPERTY);
    // A missing priority reads as 0, which `item` does not count as important.
    return property ? icalproperty_get_priority(property) : 0;
}

QStringList Vtodo::recurrenceRules() const
{
    QStringList rules;
    for (icalproperty* rule = icalcomponent_get_first_property(m_todo, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(m_todo, ICAL_RRULE_PROPERTY)) {
        // The string lies in a buffer that libical manages: it is copied at once and must not be
        // freed.
        if (const char* value = icalproperty_get_value_as_string(rule))
            rules.append(QString::fromUtf8(value));
    }
    return rules;
}

// A true result makes `item` clear `ruleExact`: "FREQ=DAILY" with one EXDATE still becomes a daily
// repeat, but not an exact one.
bool Vtodo::hasRecurrenceBeyondRules() const
{
    if (icalcomponent_get_first_property(m_todo, ICAL_RDATE_PROPERTY)
        || icalcomponent_get_first_property(m_todo, ICAL_EXDATE_PROPERTY))
        return true;
    // libical drops a property it cannot read and says so in an error property naming it.
    for (icalproperty* error = icalcomponent_get_first_property(m_todo, ICAL_XLICERROR_PROPERTY); error;
         error = icalcomponent_get_next_property(m_todo, ICAL_XLICERROR_PROPERTY)) {
        const QByteArray text(icalproperty_get_xlicerror(error));
        if (text.contains("RRULE") || text.contains("RDATE") || text.contains("EXDATE"))
            return true;
    }
    return false;
}

std::optional<QDateTime> Vtodo::created() const
{
    icalproperty* property = icalcomponent_get_first_property(m_todo, ICAL_CREATED_PROPERTY);
    return property ? utcInstant(icalproperty_get_created(property)) : std::nullopt;
}

QByteArray Vtodo::completed(const QDateTime& now) const
{
    // Clones the VTODO alone, so the result has no VCALENDAR around it even when the parsed text
    // had one.
    icalcomponent* copy = icalcomponent_new_clone(m_todo);
    const icaltimetype stamp = utcTime(now);
    icalcomponent_set_status(copy, ICAL_STATUS_COMPLETED);
    replaceProperty(copy, ICAL_COMPLETED_PROPERTY, icalproperty_new_completed(stamp));
    replaceProperty(copy, ICAL_PERCENTCOMPLETE_PROPERTY, icalproperty_new_percentcomplete(100));
    replaceProperty(copy, ICAL_LASTMODIFIED_PROPERTY, icalproperty_new_lastmodified(stamp));
    // Copies the text out of libical's own buffer before the clone is freed.
    const QByteArray result(icalcomponent_as_ical_string(copy));
    icalcomponent_free(copy);
    return result;
}

QByteArray Vtodo::text() const
{
    return QByteArray(icalcomponent_as_ical_string(m_todo));
}

std::optional<QTimeZone> Vtodo::zoneForTzid(const QByteArray& tzid)
{
    if (tzid.isEmpty())
        return std::nullopt;
    // Calendar programs prefix the IANA name with a path of their own; try the name behind each
    // slash, longest first.
    for (qsizetype from = 0; from >= 0 && from < tzid.size();) {
        // "/x/Europe/Paris" is tried whole, then as "x/Europe/Paris", then as "Europe/Paris",
        // which is valid. Going from the longest keeps names that contain slashes themselves in
        // one piece.
        const QTimeZone zone(tzid.mid(from));
        if (zone.isValid())
            return zone;
        const qsizetype slash = tzid.indexOf('/', from);
        // A slash at the very end puts `from` at the size, which ends the loop.
        from = slash < 0 ? -1 : slash + 1;
    }
    // Windows names are looked up whole: "Romance Standard Time" gives "Europe/Paris".
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid);
    if (const QTimeZone zone(iana); !iana.isEmpty() && zone.isValid())
        return zone;
    return std::nullopt;
}
