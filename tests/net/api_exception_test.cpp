/*
 * Turns a RequestError built from each table row into an ApiException and checks its status,
 * message, kind, body and printed text.
 */
#include "core/net/api_exception.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace tolvan {
namespace {

// The expected message follows an order of choice: a text under "error" in the body, then the
// request error's own message, then "Error de red". An empty "error" text still counts as text, so
// it wins over "propio", while the number 5 does not.
struct FromCase {
    const char* name;
    std::optional<int> status;
    std::optional<const char*> body;  // JSON text of the answer, absent when none
    std::optional<const char*> errorMessage;
    const char* expectedMessage;
    bool keepsBody;
    const char* expectedText;
};

class netApiExceptionFromTest : public ::testing::TestWithParam<FromCase> {};

TEST_P(netApiExceptionFromTest, BuildsStatusMessageAndBody) {
    const FromCase& c = GetParam();
    std::shared_ptr<const Json> body;
    if (c.body) body = std::make_shared<const Json>(Json::parse(*c.body));
    std::optional<QString> message;
    if (c.errorMessage) message = QString::fromUtf8(*c.errorMessage);
    // The status decides the kind: a row without one stands for a request that got no answer.
    const RequestError error(c.status ? TransportErrorKind::httpStatus : TransportErrorKind::connectionFailed, message,
                             c.status, body);
    const ApiException e = ApiException::from(error);
    EXPECT_EQ(e.statusCode, c.status);
    EXPECT_EQ(e.message.toStdString(), c.expectedMessage);
    EXPECT_EQ(e.kind, error.kind);
    // Only a JSON object is kept as the body. The list [1,2] and the plain string are dropped,
    // though their status remains.
    ASSERT_EQ(e.body != nullptr, c.keepsBody);
    if (e.body) {
        EXPECT_EQ(*e.body, *body);
        // Equal content at a different address: the exception owns its own copy.
        EXPECT_NE(e.body.get(), body.get()) << "the body is copied";
    }
    EXPECT_EQ(e.toString().toStdString(), c.expectedText);
    // what() must give the same text as toString(), in which a missing status prints as null.
    EXPECT_STREQ(e.what(), c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, netApiExceptionFromTest,
    ::testing::Values(
        FromCase{"textError", 400, R"({"error":"x"})", "El servidor respondió 400", "x", true, "ApiException(400): x"},
        FromCase{"numberError", 400, R"({"error":5})", "propio", "propio", true, "ApiException(400): propio"},
        FromCase{"numberErrorNoMessage", 409, R"({"error":5})", std::nullopt, "Error de red", true,
                 "ApiException(409): Error de red"},
        FromCase{"emptyTextError", 422, R"({"error":""})", "propio", "", true, "ApiException(422): "},
        FromCase{"listBody", 500, R"([1,2])", "propio", "propio", false, "ApiException(500): propio"},
        FromCase{"textBody", 502, R"("Bad gateway")", std::nullopt, "Error de red", false,
                 "ApiException(502): Error de red"},
        FromCase{"noAnswer", std::nullopt, std::nullopt, std::nullopt, "Error de red", false,
                 "ApiException(null): Error de red"},
        FromCase{"noAnswerWithMessage", std::nullopt, std::nullopt, "Connection refused", "Connection refused", false,
                 "ApiException(null): Connection refused"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
