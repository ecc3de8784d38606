#pragma once

#include <QString>

#include <string_view>

// A text of the program's identity (tallimo_identity.h) as Qt shows it.
inline QString IdentityText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
