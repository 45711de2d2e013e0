#include "symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <algorithm>
#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

struct Entry
{
    std::string_view name;
    char16_t codepoint;
    bool slashed = false;
};

// Sorted by name. The comment names the Material Icons glyph; where the font has no close match
// a neighbouring glyph reads the same in context (a tortoise for "slipping" becomes a falling trend).
constexpr std::array table{
    Entry{"alarm.fill", 0xe855}, // alarm
    Entry{"arrow.clockwise", 0xe5d5}, // refresh
    Entry{"arrow.up", 0xe5d8}, // arrow_upward
    Entry{"arrow.up.right", 0xf1e1}, // north_east
    Entry{"arrow.uturn.backward", 0xe166}, // undo
    Entry{"at", 0xe0e6}, // alternate_email
    Entry{"bell", 0xe7f5}, // notifications_none
    Entry{"bell.badge", 0xe7f7}, // notifications_active
    Entry{"bell.badge.fill", 0xe7f7}, // notifications_active
    Entry{"bell.fill", 0xe7f4}, // notifications
    Entry{"book", 0xea19}, // menu_book
    Entry{"book.closed", 0xe865}, // book
    Entry{"briefcase", 0xe943}, // work_outline
    Entry{"bubble.left", 0xe0cb}, // chat_bubble_outline
    Entry{"bubble.left.and.bubble.right", 0xe0bf}, // forum
    Entry{"bubble.left.fill", 0xe0ca}, // chat_bubble
    Entry{"calendar", 0xe935}, // calendar_today
    Entry{"calendar.badge.checkmark", 0xe614}, // event_available
    Entry{"calendar.badge.exclamationmark", 0xe742}, // edit_calendar
    Entry{"calendar.badge.minus", 0xe615}, // event_busy
    Entry{"chart.bar.doc.horizontal", 0xf071}, // summarize
    Entry{"chart.bar.fill", 0xe26b}, // bar_chart
    Entry{"checklist", 0xe6b1}, // checklist
    Entry{"checkmark", 0xe5ca}, // check
    Entry{"checkmark.circle", 0xe92d}, // check_circle_outline
    Entry{"checkmark.circle.fill", 0xe86c}, // check_circle
    Entry{"checkmark.icloud", 0xe2bf}, // cloud_done
    Entry{"chevron.left", 0xe5cb}, // chevron_left
    Entry{"chevron.right", 0xe5cc}, // chevron_right
    Entry{"chevron.up.chevron.down", 0xe5d7}, // unfold_more
    Entry{"circle", 0xe836}, // radio_button_unchecked
    Entry{"clock", 0xe8b5}, // schedule
    Entry{"doc.on.doc", 0xe14d}, // content_copy
    Entry{"ellipsis", 0xe5d3}, // more_horiz
    Entry{"envelope", 0xe0e1}, // mail_outline
    Entry{"envelope.fill", 0xe0be}, // email
    Entry{"exclamationmark.circle", 0xe001}, // error_outline
    Entry{"exclamationmark.circle.fill", 0xe000}, // error
    Entry{"flag", 0xe16e}, // outlined_flag
    Entry{"flag.checkered", 0xf06e}, // sports_score
    Entry{"flag.fill", 0xe153}, // flag
    Entry{"flag.slash", 0xe16e, true}, // outlined_flag, crossed out
    Entry{"flag.slash.fill", 0xe153, true}, // flag, crossed out
    Entry{"gearshape", 0xe8b8}, // settings
    Entry{"hourglass", 0xe88b}, // hourglass_empty
    Entry{"house", 0xe88a}, // home
    Entry{"icloud.slash", 0xe2c1}, // cloud_off
    Entry{"info.circle", 0xe88f}, // info_outline
    Entry{"line.3.horizontal.decrease", 0xe152}, // filter_list
    Entry{"line.3.horizontal.decrease.circle.fill", 0xef4f}, // filter_alt
    Entry{"link", 0xe157}, // link
    Entry{"lock.fill", 0xe897}, // lock
    Entry{"magnifyingglass", 0xe8b6}, // search
    Entry{"mic.fill", 0xe029}, // mic
    Entry{"minus", 0xe15b}, // remove
    Entry{"number", 0xe9ef}, // tag (the hash sign)
    Entry{"person", 0xe7ff}, // person_outline
    Entry{"person.2.fill", 0xe7ef}, // group
    Entry{"person.badge.plus", 0xe7fe}, // person_add
    Entry{"person.crop.circle.badge.arrow.forward", 0xe85e}, // assignment_ind
    Entry{"person.fill", 0xe7fd}, // person
    Entry{"play.fill", 0xe037}, // play_arrow
    Entry{"play.rectangle", 0xf06a}, // smart_display
    Entry{"plus", 0xe145}, // add
    Entry{"plus.circle.fill", 0xe147}, // add_circle
    Entry{"repeat", 0xe040}, // repeat
    Entry{"safari", 0xe87a}, // explore
    Entry{"scope", 0xe1b3}, // gps_fixed
    Entry{"sparkles", 0xe65f}, // auto_awesome
    Entry{"square.and.arrow.down", 0xf090}, // download
    Entry{"sun.horizon.fill", 0xe1c6}, // wb_twilight
    Entry{"sun.max", 0xe518}, // light_mode
    Entry{"sun.max.fill", 0xe430}, // wb_sunny
    Entry{"sunrise", 0xe1c6}, // wb_twilight
    Entry{"tag", 0xf05b}, // sell
    Entry{"tag.fill", 0xe54e}, // local_offer
    Entry{"tortoise", 0xe8e3}, // trending_down
    Entry{"trash", 0xe92e}, // delete_outline
    Entry{"trash.fill", 0xe872}, // delete
    Entry{"tray", 0xe156}, // inbox
    Entry{"tray.and.arrow.down.fill", 0xe168}, // move_to_inbox
    Entry{"tray.fill", 0xe156}, // inbox
    Entry{"trophy", 0xea23}, // emoji_events
    Entry{"wand.and.stars", 0xe663}, // auto_fix_high
    Entry{"waveform", 0xe1b8}, // graphic_eq
    Entry{"xmark", 0xe5cd}, // close
};

static_assert(
    std::is_sorted(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; }));

} // namespace

Symbols::Symbols(QObject* parent)
    : QObject(parent)
{ }

std::optional<Symbols::Glyph> Symbols::lookup(QStringView name)
{
    const QByteArray key = name.toLatin1();
    const std::string_view wanted(key.constData(), std::size_t(key.size()));
    const auto it = std::lower_bound(
        table.begin(), table.end(), wanted, [](const Entry& entry, std::string_view n) { return entry.name < n; });
    if (it == table.end() || it->name != wanted)
        return std::nullopt;
    return Glyph{it->codepoint, it->slashed};
}

QStringList Symbols::names()
{
    QStringList result;
    result.reserve(qsizetype(table.size()));
    for (const Entry& entry : table)
        result.append(QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())));
    return result;
}

QString Symbols::fontFamily()
{
    static const QString family = [] {
        const QString path = QString::fromLatin1(FontPath);
        if (QFile::exists(path)) {
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.constFirst();
        }
        // The package may have been installed elsewhere; fontconfig may still know the family.
        const QString installed = u"Material Icons"_s;
        return QFontDatabase::families().contains(installed) ? installed : QString();
    }();
    return family;
}

QString Symbols::glyph(const QString& name) const
{
    const auto found = lookup(name);
    if (!found || fontFamily().isEmpty())
        return {};
    return QString(QChar(found->codepoint));
}

bool Symbols::slashed(const QString& name) const
{
    const auto found = lookup(name);
    return found && found->slashed;
}
