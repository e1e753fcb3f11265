#include "ai/OpenAICompatibleAIClient.h"

#include "ai/LookupPromptBuilder.h"
#include "foundation/AppError.h"
#include "foundation/CancellationError.h"
#include "network/NetworkErrorDescription.h"
#include "network/TransportError.h"
#include "support/CoroutineTestSupport.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <variant>

namespace {

const QString goodContent = R"({"contextualMeaning":"苹果","commonMeanings":["苹果","苹果树"]})";
const QString endpoint = "https://api.example.com/v1/chat/completions";

QByteArray chatAnswer(const QString &content)
{
    const QJsonObject choice{{"message", QJsonObject{{"role", "assistant"}, {"content", content}}}};
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

// Records every request and answers with the next queued response or exception.
class FakeHTTPTransport : public HTTPTransport {
public:
    void enqueue(int status, QByteArray body) { outcomes.emplace_back(HTTPResponse{std::move(body), status}); }
    template <typename Exception>
    void fail(Exception exception) { outcomes.emplace_back(std::make_exception_ptr(std::move(exception))); }

    QCoro::Task<HTTPResponse> data(HTTPRequest request, CancellationToken cancellation) override
    {
        requests.push_back(std::move(request));
        cancellation.throwIfCancelled();
        auto outcome = std::move(outcomes.at(0));
        outcomes.pop_front();
        if (auto *failure = std::get_if<std::exception_ptr>(&outcome))
            std::rethrow_exception(*failure);
        co_return std::get<HTTPResponse>(std::move(outcome));
    }

    QList<HTTPRequest> requests;
    std::deque<std::variant<HTTPResponse, std::exception_ptr>> outcomes;
};

class OpenAICompatibleAIClientTest : public ::testing::Test {
protected:
    OpenAICompatibleAIClientTest()
    {
        settings.apiKey = "sk-test-0123456789";
        settings.aiModel = "gpt-4o-mini";
        settings.baseURL = endpoint;
    }

    QCoro::Task<LookupResult> start(OpenAICompatibleAIClient &client, CancellationToken cancellation = {})
    {
        return client.lookup("apple", std::nullopt, std::nullopt, LearningItemType::word, settings, cancellation);
    }
    AppError failure()
    {
        try {
            waitForTask(start(client));
        } catch (const AppError &error) {
            return error;
        }
        ADD_FAILURE() << "the lookup did not fail with an AppError";
        return AppError::selectedTextUnavailable();
    }

    // The only log line; tests check its stage, not the wording.
    QString loggedLine()
    {
        EXPECT_EQ(lines.size(), 1);
        const QString line = lines.value(0);
        lines.clear();
        return line;
    }
    bool loggedStage(const QString &stage) { return loggedLine().contains(" stage=" + stage + " "); }

    std::shared_ptr<FakeHTTPTransport> transport = std::make_shared<FakeHTTPTransport>();
    QStringList lines;
    OpenAICompatibleAIClient::FailureLogger logger = [this](const QString &line) { lines.append(line); };
    OpenAICompatibleAIClient client{transport, logger};
    UserSettings settings;
};

TEST_F(OpenAICompatibleAIClientTest, UnusableSettingsFailBeforeAnythingIsSent)
{
    const std::tuple<QString, QString, QString, QString> cases[] = {
        {"", "", endpoint, "invalidAISettings hasApiKey=false hasModel=false"},
        {"sk-test\r\nX-Forwarded-For: 10.0.0.1", "m", endpoint, "invalidAPIKey"},
        {"sk-test", "m", "ftp://api.example.com/v1/chat/completions", "invalidBaseURL"},
        {"sk-test", "m", " " + endpoint, "invalidBaseURL"},
    };
    for (const auto &[apiKey, model, baseURL, detail] : cases) {
        SCOPED_TRACE(detail.toStdString() + " url=" + baseURL.toStdString());
        settings.apiKey = apiKey;
        settings.aiModel = model;
        settings.baseURL = baseURL;
        EXPECT_EQ(failure(), AppError::invalidAISettings());
        EXPECT_TRUE(loggedLine().contains(detail));
    }
    EXPECT_TRUE(transport->requests.isEmpty());

    // Present but blank is not empty: the service judges such a key.
    settings.apiKey = "   ";
    settings.baseURL = "HTTPS://api.example.com/v1/chat/completions?api-version=2";
    transport->enqueue(200, chatAnswer(goodContent));
    EXPECT_EQ(waitForTask(start(client)).contextualMeaning, "苹果");
    EXPECT_EQ(transport->requests.at(0).headers.at(0).second, "Bearer    ");
    EXPECT_EQ(transport->requests.at(0).url.toString(), settings.baseURL.toLower());
}

TEST_F(OpenAICompatibleAIClientTest, BothPassesPostTheSameEnvelopeAroundTheirOwnPrompt)
{
    settings.systemPronunciationAccent = "british";
    const std::optional<QString> before = "She ate an", after = "for lunch.";
    transport->enqueue(200, chatAnswer(goodContent));
    transport->enqueue(200, chatAnswer(R"({"primaryMeaning":"苹果"})"));
    EXPECT_EQ(waitForTask(client.lookup("apple", before, after, LearningItemType::word, settings)).commonMeanings,
              QStringList({"苹果", "苹果树"}));
    EXPECT_EQ(waitForTask(client.fastLookup("apple", before, after, LearningItemType::word, settings)).primaryMeaning,
              "苹果");

    // The accent reaches the full prompt only.
    const QString prompts[] = {LookupPromptBuilder::prompt("apple", before, after, LearningItemType::word, "british"),
                               LookupPromptBuilder::fastPrompt("apple", before, after, LearningItemType::word)};
    ASSERT_EQ(transport->requests.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const HTTPRequest &request = transport->requests[i];
        EXPECT_TRUE(request.method == "POST" && request.url == QUrl(endpoint));
        EXPECT_EQ(request.timeout, OpenAICompatibleAIClient::defaultRequestTimeout);
        EXPECT_EQ(request.headers, (QList<std::pair<QByteArray, QByteArray>>{
                                       {"Authorization", "Bearer sk-test-0123456789"},
                                       {"Content-Type", "application/json"}}));
        const QJsonObject expectedBody{
            {"model", "gpt-4o-mini"},
            {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", OpenAICompatibleAIClient::systemMessage}},
                                    QJsonObject{{"role", "user"}, {"content", prompts[i]}}}},
            {"temperature", 0.2},
            {"response_format", QJsonObject{{"type", "json_object"}}},
        };
        EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), expectedBody) << i;
    }
}

TEST_F(OpenAICompatibleAIClientTest, ErrorStatusesFailAtOnceWithTheServicesShortenedMessage)
{
    const QString apple = "\U0001F34E";
    const std::tuple<int, QByteArray, QString> cases[] = {
        {429, R"({"error": {"message": "Rate limit"}})", "HTTP 429：Rate limit"},
        {500, "", "HTTP 500"},
        {401, "{\"message\": \"  Invalid API key \\n\"}", "HTTP 401：Invalid API key"},
        {400, R"({"error": "model not found"})", "HTTP 400：model not found"},
        {502, "<html>Bad gateway</html>\n", "HTTP 502：<html>Bad gateway</html>"},
        {404, apple.repeated(501).toUtf8(), "HTTP 404：" + apple.repeated(500) + "..."},
    };
    // The logged endpoint leaves out credentials, query and fragment.
    settings.baseURL = "https://user:secret@api.example.com/v1/chat/completions?key=sk-1#part";
    for (const auto &[status, body, detail] : cases) {
        SCOPED_TRACE(detail.toStdString());
        transport->enqueue(status, body);
        EXPECT_EQ(failure(), AppError::aiRequestFailedDetail(detail));
        const QString line = loggedLine();
        EXPECT_TRUE(line.contains(" stage=http ") && line.contains(" endpoint=" + endpoint + " "));
    }
    EXPECT_EQ(transport->requests.size(), qsizetype(std::size(cases))) << "no HTTP failure is retried";
}

TEST_F(OpenAICompatibleAIClientTest, AnUnparseableAnswerIsAskedForOnceMore)
{
    transport->enqueue(200, chatAnswer("Sorry, I cannot help with that."));
    transport->enqueue(200, chatAnswer("Still no JSON here."));
    EXPECT_EQ(failure(), AppError::invalidAIResponse());
    ASSERT_EQ(transport->requests.size(), 2);
    EXPECT_EQ(transport->requests[0].body, transport->requests[1].body);
    EXPECT_TRUE(loggedLine().contains("attempt=2"));

    transport->enqueue(200, R"({"choices": []})");
    transport->enqueue(200, chatAnswer(goodContent));
    EXPECT_EQ(waitForTask(start(client)).contextualMeaning, "苹果");
    EXPECT_TRUE(lines.isEmpty());

    // The retry meets the status check like the first request.
    transport->enqueue(200, chatAnswer("prose"));
    transport->enqueue(503, R"({"error": {"message": "overloaded"}})");
    EXPECT_EQ(failure(), AppError::aiRequestFailedDetail("HTTP 503：overloaded"));
    EXPECT_TRUE(loggedStage("http"));
    EXPECT_EQ(transport->requests.size(), 6);
}

TEST_F(OpenAICompatibleAIClientTest, TransportFailuresBecomeNetworkFailuresAndCancellationsStaySilent)
{
    const QString timedOut = "网络请求失败：" + readableDescription(TransportError::Code::timedOut, {});
    transport->fail(TransportError(TransportError::Code::timedOut, "timed out"));
    EXPECT_EQ(failure(), AppError::aiRequestFailedDetail(timedOut));
    EXPECT_TRUE(loggedStage("network"));
    transport->fail(std::runtime_error("resolver crashed"));
    EXPECT_EQ(failure(), AppError::aiRequestFailedDetail("网络请求失败：resolver crashed"));
    EXPECT_TRUE(loggedStage("network"));
    transport->outcomes.emplace_back(HTTPResponse{chatAnswer(goodContent), std::nullopt});
    EXPECT_EQ(failure().kind(), AppError::Kind::aiRequestFailedDetail);
    EXPECT_TRUE(loggedStage("response")) << "no status code, no answer";

    CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(waitForTask(start(client, cancelled)), CancellationError);
    transport->fail(TransportError(TransportError::Code::operationCanceled, "aborted"));
    EXPECT_THROW(waitForTask(start(client)), CancellationError);
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace
