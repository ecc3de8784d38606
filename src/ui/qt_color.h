/*
 * Builds an opaque QColor from a TColor's red, green and blue.
 */
#pragma once

#include "color.h"

#include <QColor>

inline QColor ToQColor(tallimo::TColor color)
{
    return {tallimo::RedOf(color), tallimo::GreenOf(color), tallimo::BlueOf(color)};
}
