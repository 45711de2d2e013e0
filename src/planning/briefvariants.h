#pragma once

#include "planning/core/briefcontent.h"

#include <QVariantList>
#include <QVariantMap>

/// The brief's and the review's content as QML reads it.
namespace BriefVariants {

/// {kind: "item" | "meeting" | "line", id, title, number, dot, tone, time, length}
QVariantMap row(const BriefContent::Row& row);
/// [{key, title, symbol, emptyText, rows}]
QVariantList sections(const QList<BriefContent::Section>& sections);
/// [{symbol, tone, value, label}]
QVariantList tiles(const QList<BriefContent::Tile>& tiles);

} // namespace BriefVariants
