/*
 * Checks how an upload error becomes the failure shown to the user. Each row of the table is
 * turned into an exception pointer and given to falloDeSubida together with the user's cut, the
 * size limit, the file size and the progress from 0 to 1. The code, the text and the optional
 * detail that come back are then compared with the row. Between them the rows fix which input wins
 * when several could apply.
 */
#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/send/fallo_de_subida.h"
#include "core/net/uploader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <variant>

namespace tolvan {
namespace {

// The limit for each case, 62914560 bytes, which the texts show as "60 MB" because a MB is counted
// as 1024 * 1024. It is the fallback: a numeric maxBytes of 1048576 in the server's answer wins
// and gives "1 MB", while maxBytes sent as the string "1" is ignored and the text says 60 MB.
constexpr int64_t kLimite = 60 * 1024 * 1024;

struct NoApi {};  // an error that is not an ApiException

// `size` is empty when the file's size isn't known; the detail then leaves out the sentence part
// with the weight and names only the maximum. An empty `detail` means that none may be given,
// which isn't the same as an empty text.
struct FalloCase {
    const char* name;
    bool userCut;
    std::variant<ApiException, NoApi> error;
    std::optional<int64_t> size;
    double progress;
    CodigoDeFallo code;
    const char* text;
    std::optional<const char*> detail;
};

// Without a status the error is one of transport, and `kind` and the progress decide; with a
// status such as 401 or 502 the number decides even if `kind` is left empty. `body` is JSON text,
// parsed here, and stays a null pointer when not given.
ApiException api(std::optional<int> status, const char* message, std::optional<TransportErrorKind> kind = std::nullopt,
                 const char* body = nullptr) {
    std::shared_ptr<const Json> b;
    if (body) b = std::make_shared<const Json>(Json::parse(body));
    return ApiException(status, QString::fromUtf8(message), kind, b);
}

class netFalloDeSubidaTest : public ::testing::TestWithParam<FalloCase> {};

TEST_P(netFalloDeSubidaTest, GivesTheFailureOfTheUpload) {
    const FalloCase& c = GetParam();
    std::exception_ptr error;
    // NoApi is only a marker in the table. The exception really passed is an UploadAnswerError
    // with the text "sin url", which is why the notApi row expects those words as its detail.
    if (const auto* e = std::get_if<ApiException>(&c.error))
        error = std::make_exception_ptr(*e);
    else
        error = std::make_exception_ptr(UploadAnswerError("sin url"));
    const FalloDeEnvio f = falloDeSubida(error, c.userCut, kLimite, c.size, c.progress);
    EXPECT_EQ(f.codigo().valor(), CodigoDeFallo(c.code).valor());
    EXPECT_EQ(f.texto().toStdString(), c.text);
    // Presence is compared first and the texts only if both exist, so a mismatch shows up as a
    // failed check and an empty optional is never dereferenced.
    EXPECT_EQ(f.detalle().has_value(), c.detail.has_value());
    if (f.detalle() && c.detail) {
        EXPECT_EQ(f.detalle()->toStdString(), *c.detail);
    }
}

using K = TransportErrorKind;
// Shared by the rows for send, receive and connect timeouts that had made some progress, all of
// which must give the same advice.
const char* const kLento =
    "La conexión está muy lenta o se colgó: pasó un rato largo sin que subiera nada. Probá de "
    "nuevo con mejor señal.";
const char* const kCayo = "La conexión se cayó mientras subía. Al reintentar empieza de nuevo desde el principio.";

// Progress separates the transport errors. At 0 or below nothing went up, so a timeout, a failed
// connection or a bad certificate all read as "sinConexion". Above 0, a timeout becomes
// "sinAvance" and a failed connection or an unknown kind becomes "seCorto". The percentage is cut
// down and capped: 0.999 shows 99 % and 1.5 shows 100 %. The user's cut comes before all of this,
// even over a 500.
INSTANTIATE_TEST_SUITE_P(
    Errors, netFalloDeSubidaTest,
    ::testing::Values(
        FalloCase{"userCutWins", true, api(500, "x"), 10, 0.5, CodigoDeFallo::cancelado, "Envío cancelado",
                  std::nullopt},
        FalloCase{"notApi", false, NoApi{}, 10, 0.5, CodigoDeFallo::desconocido, "No se pudo enviar", "sin url"},
        FalloCase{"cancelled", false, api(std::nullopt, "c", K::cancelled), 10, 0.5, CodigoDeFallo::cancelado,
                  "Envío cancelado", std::nullopt},
        FalloCase{"stalledQuarter", false, api(std::nullopt, "La subida dejó de avanzar", K::sendTimeout), 10, 0.25,
                  CodigoDeFallo::sinAvance, "La subida dejó de avanzar (25 %)", kLento},
        FalloCase{"receiveTimeoutOver", false, api(std::nullopt, "t", K::receiveTimeout), 10, 1.5,
                  CodigoDeFallo::sinAvance, "La subida dejó de avanzar (100 %)", kLento},
        FalloCase{"connectTimeoutPartial", false, api(std::nullopt, "t", K::connectTimeout), 10, 0.999,
                  CodigoDeFallo::sinAvance, "La subida dejó de avanzar (99 %)", kLento},
        FalloCase{"stalledNothingSent", false, api(std::nullopt, "t", K::sendTimeout), 10, 0.0,
                  CodigoDeFallo::sinConexion, "Sin conexión. Revisá tu internet y reintentá", std::nullopt},
        FalloCase{"negativeProgress", false, api(std::nullopt, "t", K::connectionFailed), 10, -0.5,
                  CodigoDeFallo::sinConexion, "Sin conexión. Revisá tu internet y reintentá", std::nullopt},
        FalloCase{"brokeMidway", false, api(std::nullopt, "b", K::connectionFailed), 10, 0.42, CodigoDeFallo::seCorto,
                  "Se cortó la subida al 42 %", kCayo},
        FalloCase{"unknownKindMidway", false, api(std::nullopt, "b", std::nullopt), 10, 0.1, CodigoDeFallo::seCorto,
                  "Se cortó la subida al 10 %", kCayo},
        FalloCase{"badCertificateNothing", false, api(std::nullopt, "b", K::badCertificate), 10, 0,
                  CodigoDeFallo::sinConexion, "Sin conexión. Revisá tu internet y reintentá", std::nullopt},
        FalloCase{"tooLargeServerLimit", false, api(413, "grande", K::httpStatus, R"({"maxBytes":1048576})"), 2097152,
                  0.3, CodigoDeFallo::muyGrande, "Supera el máximo de 1 MB",
                  "Pesa 2 MB y el máximo por archivo es 1 MB. Probá comprimirlo o mandarlo en partes."},
        FalloCase{"tooLargeOwnLimit", false, api(413, "grande", K::httpStatus, R"({"maxBytes":"1"})"), std::nullopt,
                  0.3, CodigoDeFallo::muyGrande, "Supera el máximo de 60 MB",
                  "El máximo por archivo es 60 MB. Probá comprimirlo o mandarlo en partes."},
        FalloCase{"expired", false, api(401, "no"), 10, 0.3, CodigoDeFallo::sesionVencida,
                  "Tu sesión venció. Volvé a entrar para enviarlo", std::nullopt},
        FalloCase{"forbidden", false, api(403, "No sos miembro"), 10, 0.3, CodigoDeFallo::sinPermiso,
                  "No tenés permiso para enviar esto", "No sos miembro"},
        FalloCase{"notFound", false, api(404, "No existe"), 10, 0.3, CodigoDeFallo::rechazado,
                  "El servidor rechazó el archivo", "Error 404: No existe"},
        FalloCase{"badGateway", false, api(502, "x"), 10, 0.3, CodigoDeFallo::servidor,
                  "El servidor tuvo un problema. Probá de nuevo en un rato",
                  "El servidor respondió con un error 502. No es un problema de tu archivo ni de tu conexión."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvan
