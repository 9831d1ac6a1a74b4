/*
 * Checks, on literal inputs, where the bridge script lands in a page and which window name a
 * document path gets.
 */
#include "testhost/test_bridge.h"

#include <gtest/gtest.h>

namespace tallowbox::testhost {
namespace {

TEST(TestBridge, GoesWhereItRunsBeforeThePagesScripts) {
    struct Case {
        std::string html;
        std::string expected;
    };
    // The third page's "<header>" must not pass for "<head>": B goes before the script, not inside
    // the header. With neither a head nor a script, B is appended at the end.
    const std::vector<Case> cases = {
        {"<!doctype html><html><head><script src=a></script></head></html>",
         "<!doctype html><html><head><script>B</script><script src=a></script></head></html>"},
        {"<HTML><HEAD lang=en><TITLE>t</TITLE></HEAD></HTML>",
         "<HTML><HEAD lang=en><script>B</script><TITLE>t</TITLE></HEAD></HTML>"},
        {"<body><header>x</header><script>1</script></body>",
         "<body><header>x</header><script>B</script><script>1</script></body>"},
        {"<p>plain</p>", "<p>plain</p><script>B</script>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inject_script(c.html, "B"), c.expected);
    }
}

TEST(TestBridge, NamesTheWindowOfEachDocument) {
    EXPECT_EQ(window_for_document("/session.html"), "valheim-session");
    EXPECT_EQ(window_for_document("/index.html"), "main");
    // The file name alone does not decide: the same session.html under /games/ is "main".
    EXPECT_EQ(window_for_document("/games/session.html"), "main");
}

}  // namespace
}  // namespace tallowbox::testhost
