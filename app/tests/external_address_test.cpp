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
            EXPECT_EQ(url->toString(), QString::fromUtf8(row.opened));
        }
    }
}

} // namespace
} // namespace quorl
