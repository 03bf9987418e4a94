/*
 * Runs the HTTP client against servers on the loopback address and checks what each outcome leaves
 * in the result. The fixture's server answers with fixed routes for success, failure, body size
 * and echo, while DripServer spreads its answer over time for the deadline and cancel tests. An
 * answer from the server carries its status even when it counts as a failure; a request that gets
 * no usable answer has status 0 and an error text.
 */
#include "engine_platform/Http.h"

#include "DripServer.hpp"
#include "LoopbackServer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class HttpTest : public ::testing::Test {
protected:
    // The server is already listening when the routes are added, because the loop member starts it
    // in its constructor. Requests come from the test bodies, which run after SetUp.
    void SetUp() override {
        loop.server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"hello":"world"})", "application/json");
        });
        loop.server.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        // One byte over the cap; "/exact" is the same body one byte shorter, so the two pin down
        // both sides of the limit.
        loop.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(Http::MaxBodyBytes + 1, 'b'), "text/plain");
        });
        loop.server.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(Http::MaxBodyBytes, 'e'), "text/plain");
        });
        // No Content-Length: the cap must hold while the body streams in.
        loop.server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                // The offset is the number of body bytes sent so far, so the stream ends by itself
                // just past twice the cap if the client keeps reading.
                if (offset > 2 * Http::MaxBodyBytes) {
                    sink.done();
                    return true;
                }
                const std::string chunk(64 * 1024, 'c');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        loop.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Both parts come back in one body, so a single comparison covers the header and the
            // payload.
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
    }
    LoopbackServer loop;
};

TEST_F(HttpTest, GetReturnsBodyOnSuccess) {
    const HttpResult r = Http::Get(loop.Url("/ok"), 2.0);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"hello":"world"})");
    EXPECT_TRUE(r.error.empty());
}

TEST_F(HttpTest, ErrorStatusesAreNotOk) {
    const HttpResult missing = Http::Get(loop.Url("/nothing-here"), 2.0);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.error.find("404"), std::string::npos) << missing.error;

    const HttpResult failed = Http::Get(loop.Url("/fail"), 2.0);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.status, 500);
    // The body of an error answer is kept, so a caller can still read what the server said.
    EXPECT_EQ(failed.body, "boom");
}

TEST_F(HttpTest, SlowServerTimesOut) {
    // The route holds its answer for up to 10 seconds, so the 0.3 second limit runs out first.
    const HttpResult r = Http::Get(loop.Url("/slow"), 0.3);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpTest, OneDeadlineCoversTheWholeRequest) {
    // A header line every 50 ms: each read is quick, the whole answer takes 1.5 s.
    DripServer drip(30, std::chrono::milliseconds(50));
    // A timeout that restarted at each read would not fire here, since 50 ms is well under 0.3 s,
    // and the call would last the full 30 lines.
    const HttpResult r = Http::Get(drip.Url(), 0.3);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    EXPECT_TRUE(drip.WaitCutShort(std::chrono::seconds(5)));
}

TEST_F(HttpTest, CancellingEndsARequestInFlight) {
    // 400 lines at 50 ms take 20 seconds, and the request is allowed 60, so neither the end of the
    // answer nor the timeout can explain an early return.
    DripServer drip(400, std::chrono::milliseconds(50));
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    const HttpResult r = Http::Get(drip.Url(), 60.0, &cancel);
    // The thread writes to the local cancel flag, so it must end before the flag goes out of
    // scope; destroying an unjoined std::thread would also terminate the program.
    canceller.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cancelled");
    EXPECT_TRUE(drip.WaitCutShort(std::chrono::seconds(5)));
}

TEST_F(HttpTest, BodiesOverTheCapAreRejected) {
    for (const char* path : {"/big", "/big-chunked"}) {
        const HttpResult r = Http::Get(loop.Url(path), 5.0);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_TRUE(r.body.empty()) << path;
        EXPECT_NE(r.error.find("response too large"), std::string::npos) << path << ": " << r.error;
    }
    // The cap is inclusive: a body of exactly MaxBodyBytes is accepted whole.
    const HttpResult exact = Http::Get(loop.Url("/exact"), 5.0);
    EXPECT_TRUE(exact.ok) << exact.error;
    EXPECT_EQ(exact.body.size(), Http::MaxBodyBytes);
}

TEST_F(HttpTest, PostJsonSendsBodyWithJsonContentType) {
    const HttpResult r = Http::PostJson(loop.Url("/echo"), R"({"event":"shot"})", 2.0);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, R"(application/json|{"event":"shot"})");
}

TEST_F(HttpTest, BadUrlsAndFailedConnectionsAreErrorsNotCrashes) {
    const std::string closedPort = "http://127.0.0.1:1/";
    // In order: two other schemes, no scheme, no host, a user name in the URL, a line break that
    // would add a header to the request, a port where no server is expected, and TLS. The
    // one-second limit keeps the loop short should a connection hang.
    for (const std::string& url : {std::string("ftp://127.0.0.1/x"), std::string("file:///etc/passwd"),
                                   std::string("127.0.0.1/ok"), std::string("http://"),
                                   std::string("http://user@127.0.0.1/"), loop.Url("/ok\r\nX-Injected: 1"),
                                   closedPort,
                                   // TLS against a plain server: the handshake fails.
                                   "https://127.0.0.1:" + std::to_string(loop.port) + "/ok"}) {
        const HttpResult r = Http::Get(url, 1.0);
        EXPECT_FALSE(r.ok) << url;
        EXPECT_EQ(r.status, 0) << url;
        EXPECT_FALSE(r.error.empty()) << url;
    }
}

} // namespace
