// The GET request itself: how a URL is split, what goes on the wire, and which exchanges count as
// failed. Every server lives on 127.0.0.1 and is started here.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "local_server.h"
#include "web/http_client.h"
#include "web/url.h"
#include "xll/text.h"

using namespace xll;
using namespace xll::web;
using Outcome = HttpResult::Outcome;

namespace {

HttpResult get(const std::string& url) { return http_get(utf8_to_xstring(url)); }
SplitUrl split(const std::string& url) { return split_url(utf8_to_xstring(url)); }

} // namespace

TEST(SplitUrl, SchemeDecidesTlsAndDefaultPort)
{
    struct Case {
        const char* url;
        bool secure;
        unsigned port;
        const char* object;
    } cases[] = {
        {"http://example.com", false, 80, "/"},
        {"HTTPS://example.com/a/b", true, 443, "/a/b"},
        {"https://example.com:8443/p?x=1&y=2#part", true, 8443, "/p?x=1&y=2"},
        {"http://user:secret@example.com:8080?q", false, 8080, "/?q"},
        {"http://[::1]:81/", false, 81, "/"},
        {"http://example.com/a b/\xC3\xA9", false, 80, "/a%20b/%C3%A9"},
    };
    for (const auto& c : cases) {
        SplitUrl s = split(c.url);
        ASSERT_EQ(s.error, 0u) << c.url;
        EXPECT_EQ(s.url.secure, c.secure) << c.url;
        EXPECT_EQ(s.url.port, c.port) << c.url;
        EXPECT_EQ(s.url.object, c.object) << c.url;
    }
    EXPECT_EQ(split("http://user:secret@example.com:8080?q").url.host, "example.com");
    EXPECT_EQ(split("http://[::1]:81/").url.host, "[::1]");
}

TEST(SplitUrl, UnsplittableUrlsAnswerWithWinHttpCodes)
{
    for (const char* url : {"ftp://example.com/file", "example.com/page", "file:///etc/passwd", ""})
        EXPECT_EQ(split(url).error, error_unrecognized_scheme) << url;
    for (const char* url : {"http://", "http:/example.com", "http://:80/", "http://host:port/", "http://host:65536/",
                            "http://host:0/", "http://[::1/"})
        EXPECT_EQ(split(url).error, error_invalid_url) << url;
    HttpResult r = get("ftp://127.0.0.1/");
    EXPECT_EQ(r.outcome, Outcome::bad_url);
    EXPECT_EQ(payload(r), "12006");
}

TEST(Redirects, NeverFromTlsToPlainHttp)
{
    EXPECT_FALSE(redirect_allowed("https://a/", "http://b/"));
    EXPECT_FALSE(redirect_allowed("HTTPS://a/", "HTTP://a/"));
    EXPECT_TRUE(redirect_allowed("https://a/", "https://b/"));
    EXPECT_TRUE(redirect_allowed("http://a/", "https://b/"));
    EXPECT_TRUE(redirect_allowed("http://a/", "http://b/"));
}

TEST(Redirects, LocationsResolveAgainstTheUrlTheyCameFrom)
{
    const Url base = split("https://example.com:8443/a/b/page?x=1").url;
    struct Case {
        const char* location;
        const char* target;
    } cases[] = {
        {"http://other/x", "http://other/x"},
        {"ftp://other/x", "ftp://other/x"}, // resolved, then refused by the checks
        {"//other:81/y", "https://other:81/y"},
        {"/top?q=2", "https://example.com:8443/top?q=2"},
        {"?q=3", "https://example.com:8443/a/b/page?q=3"},
        {"next", "https://example.com:8443/a/b/next"},
        {"../up#frag", "https://example.com:8443/a/up#frag"},
        {"./", "https://example.com:8443/a/b/"},
        {"../../../../root", "https://example.com:8443/root"},
        {"/a/./b/../c/.", "https://example.com:8443/a/c/"},
        {"", "https://example.com:8443/a/b/page?x=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve_reference(base, c.location), c.target) << c.location;
}

TEST(HttpGet, RedirectTargetsPassTheChecksOfTheFirstUrl)
{
    webtest::LocalServer server;
    const std::string port = std::to_string(server.port());
    server.route("/new", webtest::ok("moved here"));
    server.route("/dir/relative", webtest::redirect("../new"));
    server.route("/with-credentials", webtest::redirect("http://user:secret@127.0.0.1:" + port + "/new"));
    EXPECT_EQ(payload(get(server.url("/dir/relative"))), "moved here");
    EXPECT_EQ(payload(get(server.url("/with-credentials"))), "moved here");
    for (const auto& head : server.requests())
        EXPECT_EQ(head.find("Authorization"), std::string::npos) << head; // never sent on

    // A target the first URL could not be is a failed exchange, and no request goes out for it.
    const std::string too_long = "http://127.0.0.1:" + port + "/" + std::string(32767, 'x');
    for (const std::string& refused : {std::string("ftp://127.0.0.1:" + port + "/new"), std::string("http://127.0.0.1:0/new"),
                                       std::string("http://127.0.0.1:65536/new"), std::string("http:///new"), too_long}) {
        server.route("/bad", webtest::redirect(refused));
        const size_t before = server.requests().size();
        EXPECT_EQ(get(server.url("/bad")).outcome, Outcome::failed) << refused.substr(0, 60);
        EXPECT_EQ(server.requests().size(), before + 1) << refused.substr(0, 60);
    }
    // Just inside a cell's length the target is followed.
    const std::string longest = "/" + std::string(32767 - server.url("/").size(), 'y');
    server.route(longest, webtest::ok("long way"));
    server.route("/long", webtest::redirect(server.url(longest)));
    EXPECT_EQ(payload(get(server.url("/long"))), "long way");
}

TEST(HttpGet, SendsOnePlainGetWithOurAgentAndNothingElse)
{
    // A proxy named by the environment (here a dead port) is not ours to use.
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    setenv("all_proxy", "http://127.0.0.1:9", 1);
    webtest::LocalServer server;
    server.route("/data?x=1&y=two", webtest::ok("fine"));
    HttpResult r = get(server.url("/data?x=1&y=two#frag"));
    ASSERT_EQ(r.outcome, Outcome::received);
    EXPECT_EQ(r.body, "fine");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string head = server.requests()[0];
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /data?x=1&y=two HTTP/1.1");
    EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nUser-Agent: Zorvane/1.0\r\n"), std::string::npos);
    for (const char* absent : {"Accept", "Proxy", "Authorization", "Cookie", "Content-Length"})
        EXPECT_EQ(head.find(std::string("\r\n") + absent), std::string::npos) << absent;
    unsetenv("http_proxy");
    unsetenv("all_proxy");
}

TEST(HttpGet, AnyStatusYieldsItsBody)
{
    webtest::LocalServer server;
    server.route("/gone", webtest::status(410, "Gone", "gone page"));
    EXPECT_EQ(payload(get(server.url("/gone"))), "gone page");
    EXPECT_EQ(payload(get(server.url("/nowhere"))), "no such page");
}

TEST(HttpGet, HostNamesOfAnyLength)
{
    // Names under .localhost reach the loopback address without any name server.
    webtest::LocalServer server;
    server.route("/", webtest::ok("long name"));
    std::string host(60, 'n');
    EXPECT_EQ(payload(get("http://" + host + ".localhost:" + std::to_string(server.port()) + "/")), "long name");
}

TEST(HttpGet, FollowsRedirectsButNotForever)
{
    webtest::LocalServer server;
    server.route("/old", webtest::redirect("/new"));
    server.route("/new", webtest::ok("moved here"));
    server.route("/loop", webtest::redirect("/loop"));
    EXPECT_EQ(payload(get(server.url("/old"))), "moved here");
    EXPECT_EQ(get(server.url("/loop")).outcome, Outcome::failed);
    EXPECT_EQ(server.requests().size(), 2u + 1u + static_cast<size_t>(max_redirects));
}

TEST(HttpGet, IncompleteExchangesFail)
{
    webtest::LocalServer server;
    webtest::Reply cut = webtest::ok(std::string(100000, 'x'));
    cut.hang_up_after = cut.bytes.size() / 2;
    server.route("/cut", cut);
    EXPECT_EQ(get(server.url("/cut")).outcome, Outcome::failed);
    EXPECT_EQ(payload(get("http://127.0.0.1:" + std::to_string(webtest::closed_port()) + "/")), "#No internet");
}

TEST(HttpGet, HttpsIsTlsWithCertificateChecks)
{
    webtest::TlsServer server("secret");
    // The server does serve TLS: a client that skips the check gets the page.
    std::string seen;
    {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        auto keep = +[](char* p, size_t s, size_t n, void* out) {
            static_cast<std::string*>(out)->append(p, s * n);
            return s * n;
        };
        curl_easy_setopt(curl.get(), CURLOPT_URL, server.url("/").c_str());
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &seen);
        curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
        ASSERT_EQ(curl_easy_perform(curl.get()), CURLE_OK);
    }
    ASSERT_EQ(seen, "secret");
    ASSERT_EQ(server.client_hellos(), 1);

    // Ours opens with a TLS hello on the URL's port, and refuses the untrusted certificate.
    HttpResult r = get(server.url("/"));
    EXPECT_EQ(r.outcome, Outcome::failed);
    EXPECT_EQ(server.client_hellos(), 2);
    EXPECT_EQ(server.handshakes_completed(), 1);
}
