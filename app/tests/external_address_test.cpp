// Which addresses "quorl view" hands to the desktop's URL handler: web, mail and phone addresses;
// scheme-relative ones as https; never files, scripts or custom protocols.

#include "external_address.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ExternalAddressTest, OnlyWebMailAndPhoneAddressesAreOpened)
{
    struct Case {
        const char* address;
        const char* opened; // empty: not opened
    };
    for (const Case& row : {
             Case{"https://example.org/a?b=1", "https://example.org/a?b=1"},
             Case{"http://example.org", "http://example.org"},
             Case{"HTTPS://Example.org", "https://example.org"},
             Case{"//cdn.example.org/x", "https://cdn.example.org/x"},
             Case{"mailto:ada@example.org", "mailto:ada@example.org"},
             Case{"tel:+4930123", "tel:+4930123"},
             Case{"tel:+44 20 7946 0000", "tel:+44%2020%207946%200000"},
             Case{"MAILTO:ada@example.org?subject=Hello there",
                  "mailto:ada@example.org?subject=Hello%20there"},
             Case{"file:///etc/passwd", ""},
             Case{"javascript://alert(1)", ""},
             Case{"smb://server/share", ""},
             Case{"vscode://open?x", ""},
             Case{"https://", ""},
             Case{"settings", ""},
             Case{"", ""},
         }) {
        SCOPED_TRACE(row.address);
        QString why;
        const std::optional<QUrl> url = externalUrlToOpen(QString::fromUtf8(row.address), &why);
        if (*row.opened == '\0') {
            EXPECT_FALSE(url);
            EXPECT_FALSE(why.isEmpty());
        } else {
            ASSERT_TRUE(url);
            // Encoded, as the desktop's handler receives it.
            EXPECT_EQ(url->toEncoded(), QByteArray(row.opened));
        }
    }
}

} // namespace
} // namespace quorl
