/*
 * Joins the base URL with a download path from the server's answer, but only a path starting with
 * "/" that passes isUriPathAndQuery.
 */
#include "update/DownloadPage.h"

#include <cstring>

namespace Ltc
{

bool isUriPathAndQuery (const juce::String& text)
{
    static constexpr const char* allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                           "-._~!$&'()*+,;=:@/?";

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '%')
        {
            // Both characters after "%" must be hex digits, so an escape cut short by the string's
            // end fails on the terminator: "%4" is refused.
            if (juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance()) < 0
                 || juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance()) < 0)
                return false;

            continue;
        }

        if (c == 0 || c >= 128 || std::strchr (allowed, (int) c) == nullptr)
            return false;
    }

    return true;
}

juce::String downloadPageAddress (const juce::String& baseUrl, const juce::String& downloadUrl)
{
    if (downloadUrl.isEmpty())
        return baseUrl;

    if (downloadUrl.startsWithChar ('/') && isUriPathAndQuery (downloadUrl))
        return baseUrl + downloadUrl;

    return baseUrl;
}

} // namespace Ltc
