/*
 * Shortens the name before upper-casing it, so "ß" gives "SS" even for a count of 1.
 */
#include "avatar.h"

#include "model/graphemes.h"

QString Avatar::initials(const QString& name, int count)
{
    return Graphemes::left(name, count).toUpper();
}
