#pragma once

#include "credits_text.h"

#include <QString>

// The texts that are ours to choose (credits_text.h), as the window shows them.
namespace credits::qt {

inline QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline const QString kWebsiteUrl = FromView(credits::kWebsiteUrl);

inline QString CopyrightText()
{
    return QString::fromStdString(credits::CopyrightText());
}

} // namespace credits::qt
