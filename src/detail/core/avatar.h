#pragma once

#include <QString>

/// The badge that stands for a person: their initials on a disc.
namespace Avatar {

/// The first `count` characters of the name as the reader sees them (an accented letter or an
/// emoji stays whole), upper-cased; empty for an empty name.
QString initials(const QString& name, int count = 1);

} // namespace Avatar
