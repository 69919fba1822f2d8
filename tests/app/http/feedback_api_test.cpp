/*
 * Checks the feedback submission from its JSON pieces up to a full exchange over loopback HTTP,
 * and the RSA encryption that signing relies on. The plain tests feed fixed text to the envelope
 * reader, the request writer and the URL joiner. The submission tests run a real client against a
 * local server whose handler scripts the answers, then look at three things: the boolean result,
 * the requests received and the captured log. Retry delays there run on a manually advanced
 * scheduler, so a test has to move the clock itself. The encryption tests swap the key asset or
 * the documents folder and match failures by a fragment of their message.
 */
#include "app/core/constants.h"
#include "app/http/feedback_api.h"
#include "tests/app/frame/log_capture.h"
#include "tests/app/http/test_keys.h"
#include "tests/support/api_client_test_api.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelmor::app::http {
namespace {

using qelmor::testing::LogCapture;
using qelmor::testing::LoopbackHttpServer;
using qelmor::testing::testKeyPair;
using qelmor::testing::waitUntil;
using qelmor::testing::watch;
using Reply = LoopbackHttpServer::Reply;

// A JSON number becomes an integer by dropping its fraction, so 200.0 reads as 200 and 500.9 as
// 500. An absent field and an explicit null both read as no value, and toString prints either as
// null.
TEST(BaseResultTest, ReadsTheEnvelope) {
    const auto read = [](const char* json) {
        return BaseResult<QJsonValue>::fromJson(QJsonDocument::fromJson(json).object(), identityData);
    };
    const BaseResult<QJsonValue> plain = read(R"({"code": 200.0})");
    EXPECT_EQ(plain.code, 200);
    EXPECT_FALSE(plain.msg);
    EXPECT_FALSE(plain.data);
    EXPECT_EQ(plain.toString(jsonText), "BaseResult{code: 200, msg: null, data: null}");

    const BaseResult<QJsonValue> full = read(R"({"code": 500.9, "msg": "busy", "data": {"id": 7}})");
    EXPECT_EQ(full.code, 500);
    EXPECT_EQ(full.msg, "busy");
    EXPECT_EQ(full.toString(jsonText), R"(BaseResult{code: 500, msg: busy, data: {"id":7}})");
    EXPECT_FALSE(read(R"({"code": null, "msg": null})").code);

    // A wrong type is an error rather than a missing value: the quoted "200" is not converted, and
    // 1e300 is a number but far outside the range of an int.
    for (const char* bad : {R"({"code": "200"})", R"({"code": 1e300})", R"({"code": 1, "msg": 5})"})
        EXPECT_THROW(read(bad), EnvelopeError) << bad;
}

// The bytes are compared, not the parsed object, because QJsonObject sorts its keys: it would put
// contact first and could not show the order content, version, contact, osVersion.
TEST(FeedBackReqTest, KeepsTheKeyOrderAndSendsAnEmptyContactAsNull) {
    FeedBackReq request{QStringLiteral("屏幕 \"闪烁\"\n\\ \x01"), QStringLiteral("1.1.3"), std::nullopt,
                        QStringLiteral("unknown")};
    const QByteArray json = request.toJson();
    EXPECT_EQ(json, QByteArray(R"({"content":"屏幕 \"闪烁\"\n\\ \u0001","version":"1.1.3","contact":null,)"
                               R"("osVersion":"unknown"})"));
    // Parsing the output again shows that the escapes for quotes, newline, backslash and the
    // control character 0x01 give back the original text.
    const QJsonObject parsed = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(parsed.value("content").toString(), request.content);
    EXPECT_TRUE(parsed.value("contact").isNull());
    request.contact = QStringLiteral("a@b.co");
    EXPECT_EQ(QJsonDocument::fromJson(request.toJson()).object().value("contact").toString(), "a@b.co");
}

TEST(FeedBackApiTest, BaseUrlsCombine) {
    const QString client = QStringLiteral("https://client.example/api/");
    // The second argument decides the result: blank keeps the client's base, and an absolute URL
    // replaces it once trimmed. A relative path goes below the base's /api/, while a leading slash
    // starts again at the host's root.
    EXPECT_EQ(FeedBackApi::combineBaseUrls(client, "  "), client);
    EXPECT_EQ(FeedBackApi::combineBaseUrls(client, " https://svc.example/prod-api "),
              "https://svc.example/prod-api");
    EXPECT_EQ(FeedBackApi::combineBaseUrls(client, "prod-api"), "https://client.example/api/prod-api");
    EXPECT_EQ(FeedBackApi::combineBaseUrls(client, "/prod-api"), "https://client.example/prod-api");
}

class FeedbackTest : public ::testing::Test {
protected:
    // Nothing is waited for here, so init has to be complete by the time watch returns.
    void SetUp() override { ASSERT_TRUE(watch(client.init())->done); }
    void TearDown() override {
        // Transfers have to end while the client still exists, since the fixture's members are
        // destroyed after this. Moving the clock on by a minute then makes timers left over from
        // the test due, so they do not carry over into the next one.
        waitUntil([this] { return qelmor::testing::ApiClientTestApi::transfersInFlight(client) == 0; });
        static_cast<ManualScheduler&>(scheduler()).advanceBy(std::chrono::minutes(1));
    }

    // Captures the log for just this one call. False can mean either a refused submission or a
    // call that never finished; the expectation on the wait tells them apart, and checking done
    // first keeps result() from being read too early.
    bool submit(LoopbackHttpServer& server, FeedBackReq request, std::string* log = nullptr) {
        LogCapture capture;
        auto call = watch(feedback(client, server.baseUrl() + "/prod-api", std::move(request)));
        EXPECT_TRUE(waitUntil([&] { return call->done; }));
        const std::string lines = capture.take();
        if (log) *log = lines;
        return call->done && call->result();
    }

    // The order of these members matters: encrypt refers to *rsa and client is built from encrypt,
    // so each must be constructed before, and destroyed after, the one that uses it.
    std::unique_ptr<RsaEncryptor> rsa = makePlatformRsaEncryptor();
    CodeEncrypt encrypt{*rsa, [](const QString&) { return std::optional(testKeyPair().publicPem); }};
    ApiClient client{encrypt};
    FeedBackReq request{QStringLiteral("secret-content-xyz"), QStringLiteral("1.1.3"),
                        QStringLiteral("13912345678"), QStringLiteral("unknown")};
};

TEST_F(FeedbackTest, PostsTheRequestAndIsTrueOnlyForCode200) {
    LoopbackHttpServer server([](const auto&) {
        return Reply{200, R"({"code": 200.0, "msg": "whatever"})"};
    });
    std::string log;
    EXPECT_TRUE(submit(server, request, &log));
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& sent = server.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/prod-api/device/sendProblem");
    EXPECT_TRUE(sent.query.empty());
    // The first 16 characters are exactly "application/json", so a charset parameter after them is
    // accepted.
    EXPECT_EQ(sent.header("content-type").value_or("").left(16), "application/json");
    EXPECT_EQ(sent.header("version"), QByteArray("1.1.3"));
    EXPECT_EQ(sent.body, request.toJson());
    EXPECT_EQ(log.find("secret-content-xyz"), std::string::npos);
    EXPECT_EQ(log.find("13912345678"), std::string::npos);
}

TEST_F(FeedbackTest, AnswersThatAreNotCode200AreFalseAndLogged) {
    struct Case {
        QByteArray body;
        std::string logged;
    };
    // The first two bodies parse as envelopes, so their code and msg are logged, with a missing
    // code shown as null and counted as not 200. The other four fail before there is an envelope,
    // and the log gives the reason instead.
    const Case cases[] = {
        {R"({"code": 500, "msg": "boom"})", "[E] feedback error code:500 msg:boom"},
        {R"({"msg": "no code"})", "[E] feedback error code:null msg:no code"},
        {"{not json", "[E] 反馈提交失败: the service's answer is no JSON"},
        {"", "[E] 反馈提交失败: the service answered with an empty body"},
        {"[1, 2]", "[E] 反馈提交失败: the service's answer is no JSON object"},
        {R"({"code": "200"})", "[E] 反馈提交失败: \"code\" of the answer is not a number"},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server([&](const auto&) { return Reply{200, c.body}; });
        std::string log;
        EXPECT_FALSE(submit(server, request, &log)) << c.body.constData();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(server.requests().size(), 1u) << "a body code is never retried";
        EXPECT_EQ(log.find("secret-content-xyz"), std::string::npos);
        EXPECT_EQ(log.find("13912345678"), std::string::npos);
    }
}

TEST_F(FeedbackTest, AStatus503ThatPersistsIsFalseAfterTheRetries) {
    LoopbackHttpServer server([](const auto&) { return Reply{503, "{}"}; });
    // The submit helper does not fit here: it waits for the call without moving the clock, and the
    // retries need the clock moved.
    LogCapture capture;
    auto call = watch(feedback(client, server.baseUrl() + "/prod-api", request));
    // One first request plus a retry after each of the three delays makes the four requests
    // expected below.
    for (auto delay : {1000ms, 3000ms, 5000ms}) {
        // The clock may move only once the failed transfer has ended and its retry timer is
        // pending. Advancing sooner would spend the delay before the timer was set, and the retry
        // would then not come due.
        ASSERT_TRUE(waitUntil([&] {
            return qelmor::testing::ApiClientTestApi::transfersInFlight(client) == 0 &&
                   static_cast<ManualScheduler&>(scheduler()).pendingTimers() == 1;
        }));
        static_cast<ManualScheduler&>(scheduler()).advanceBy(delay);
    }
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    const std::string log = capture.take();
    EXPECT_FALSE(call->result());
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_NE(log.find("[E] 反馈提交失败: HttpError [badResponse]: HTTP status 503"), std::string::npos);
}

TEST_F(FeedbackTest, AReSignedSubmissionLogsNeitherContactNorContent) {
    // The answer depends on the request: without a "sign" it is code 6005 with a time in msg, with
    // one it is code 200. Success after exactly two requests therefore means the second was
    // signed.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& sent) {
        return sent.queryValue("sign") ? Reply{200, R"({"code":200})"}
                                       : Reply{200, R"({"code":6005,"msg":"1800000000000"})"};
    });
    std::string log;
    EXPECT_TRUE(submit(server, request, &log));
    EXPECT_EQ(server.requests().size(), 2u);
    // Finding the retry's own log line proves that path ran, so the two absence checks after it
    // cover its logging too.
    EXPECT_NE(log.find("code==6005 ResponseInterceptor retry"), std::string::npos);
    EXPECT_EQ(log.find("secret-content-xyz"), std::string::npos);
    EXPECT_EQ(log.find("13912345678"), std::string::npos);
}

class CodeEncryptTest : public ::testing::Test {
protected:
    std::unique_ptr<RsaEncryptor> rsa = makePlatformRsaEncryptor();
    QByteArray asset = testKeyPair().publicPem;
    // The lookup reads asset anew on each call, so a test changes the key by assigning to asset.
    // Any name but public_key yields no asset.
    CodeEncrypt encrypt{*rsa, [this](const QString& name) {
                            return name == "public_key" ? std::optional(asset) : std::nullopt;
                        }};

    // Takes the result without waiting, so the task must finish inside watch. A failed task throws
    // from result(), which the failure tests rely on.
    static QByteArray sealed(QCoro::Task<QByteArray> task) {
        auto outcome = watch(std::move(task));
        return outcome->result();
    }
};

TEST_F(CodeEncryptTest, CopiesTheKeyOverWhateverIsInTheDocumentsFolder) {
    const QString expected = *Constants::documentsFolder() + "/public_key";
    QFile stale(expected);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    // Closing flushes the old text to disk before the copy; still buffered, it could be written
    // over the new key later.
    stale.close();
    auto copied = watch(encrypt.copyPublicKeyToDocumentsDirectory("public_key"));
    EXPECT_EQ(copied->result(), expected);
    ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
    EXPECT_EQ(stale.readAll(), asset);
}

TEST_F(CodeEncryptTest, EncryptsWithEitherPemFormAndFreshPaddingEachTime) {
    const QString text = QStringLiteral("a=1&timeMillis=1800000000000&内容");
    for (const QByteArray& pem : {testKeyPair().publicPem, testKeyPair().publicPkcs1Pem}) {
        asset = pem;
        const QByteArray first = sealed(encrypt.rsaCodeEncrypt(text));
        const QByteArray second = sealed(encrypt.rsaCodeEncrypt(text));
        // The ciphertext is as long as the key's modulus, 256 bytes for 2048 bits. PKCS #1 v1.5
        // padding is random, so equal texts give different ciphertexts that open to the same text.
        EXPECT_EQ(first.size(), 256);
        EXPECT_NE(first, second);
        EXPECT_EQ(qelmor::testing::decryptWithPrivateKey(testKeyPair().privatePem, first), text.toUtf8());
        EXPECT_EQ(qelmor::testing::decryptWithPrivateKey(testKeyPair().privatePem, second), text.toUtf8());
    }
}

TEST_F(CodeEncryptTest, FailuresNameTheirCause) {
    // The padding takes at least 11 of the 256 bytes, leaving 245 for the text. Each 'a' is one
    // byte in UTF-8, so 245 of them just fit and 246 do not.
    EXPECT_NO_THROW(sealed(encrypt.rsaCodeEncrypt(QString(245, QLatin1Char('a')))));
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { sealed(encrypt.rsaCodeEncrypt(QString(246, QLatin1Char('a')))); }, "takes at most 245"},
        {[&] {
             // The PEM markers are well formed, so it is the body between them that gets refused.
             // The asset stays replaced for the later cases, which fail over the file name or the
             // missing asset instead.
             asset = "-----BEGIN PUBLIC KEY-----\nbm90IGEga2V5\n-----END PUBLIC KEY-----\n";
             sealed(encrypt.rsaCodeEncrypt("x"));
         },
         "no PEM-encoded RSA public key"},
        {[&] { watch(encrypt.copyPublicKeyToDocumentsDirectory("../public_key"))->result(); },
         "not a key file name"},
        {[&] { watch(encrypt.copyPublicKeyToDocumentsDirectory("other"))->result(); }, "no key asset"},
    };
    for (const auto& [run, cause] : cases) {
        try {
            run();
            ADD_FAILURE() << "no error for " << cause;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
        }
    }
}

TEST(OpenSslLibraryTest, ALibcryptoThatCannotBeLoadedOrLacksOpenSsl3FailsEachTextWithTheReason) {
    // The first library does not exist; the second loads but has none of the OpenSSL functions, so
    // the error lists the missing symbols.
    const std::pair<QString, std::string> cases[] = {
        {"libqelmor-absent-crypto.so.3", "libcrypto, which cannot be loaded"},
        {"libc.so.6", "lacks ERR_get_error, ERR_clear_error"},
    };
    for (const auto& [library, cause] : cases) {
        // Creating the encryptor stands outside the try block: a library that cannot be used is
        // reported on encrypting, not here.
        const std::unique_ptr<RsaEncryptor> rsa = makeOpenSslRsaEncryptor(library);
        // The load is tried again for the next text, and fails the same way.
        for (int text = 0; text < 2; ++text) {
            try {
                rsa->encryptPkcs1v15(testKeyPair().publicPem, "x");
                ADD_FAILURE() << "no error with " << library.toStdString();
            } catch (const RsaError& e) {
                EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
            }
        }
    }
}

TEST_F(CodeEncryptTest, NoDocumentsFolderFailsTheEncryption) {
    // The folder source is shared by the whole process, so the old value is kept and put back at
    // the end; otherwise later tests would find no folder. EXPECT_THROW does not leave the test on
    // failure, so the restoring line still runs.
    const std::optional<QString> documents = Constants::documentsFolder();
    Constants::setDocumentsFolderSource([] { return std::optional<QString>(); });
    EXPECT_THROW(sealed(encrypt.rsaCodeEncrypt("x")), std::runtime_error);
    Constants::setDocumentsFolderSource([documents] { return documents; });
}

} // namespace
} // namespace qelmor::app::http
