// A work-log entry with attachments: only missing uploads, byte-weighted progress, then the
// post.

#include "features/workspace/presentation/controllers/send/registro_de_trabajo.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace tolvan {
namespace {

// Runs registrarTrabajo against a fake access object that keeps the upload names and the posted
// entry in memory. Attachments without a mediaUrl are uploaded first, each writing its new address
// back into the shared attachment, and only then is the entry posted with all of them. That
// written address is what lets a repeated call skip finished uploads.
class FakeAccesoAlRegistro : public AccesoAlRegistro {
public:
    QCoro::Task<QString> subirBytes(QByteArray bytes, QString nombre, std::function<void(double)> alAvanzar) override {
        // Noted before the possible throw, so subidas lists attempts, failed ones included.
        subidas.push_back(nombre);
        if (nombre == falla) throw std::runtime_error("se cortó");
        alAvanzar(0.5);
        // The byte count in the address shows that the right content arrived.
        QString url = QStringLiteral("/uploads/") + nombre + QLatin1Char('-') + QString::number(bytes.size());
        co_return url;
    }
    QCoro::Task<Json> registrarTrabajo(QString taskId, std::vector<Json> adjuntos, QString texto) override {
        // Stays null until a post happens, which is how a test sees that none was made.
        posteado = Json{{"taskId", taskId.toStdString()}, {"text", texto.toStdString()}, {"adjuntos", adjuntos}};
        Json entrada = {{"id", "e1"}, {"kind", "trabajo"}, {"text", texto.toStdString()}, {"userName", "Yo"}};
        co_return entrada;
    }

    std::vector<QString> subidas;
    QString falla;
    Json posteado;
};

// Shared ownership lets the test read the mediaUrl that the upload writes.
std::shared_ptr<AdjuntoParaSubir> adjunto(int bytes, const char* nombre, std::optional<QString> url = std::nullopt) {
    return std::make_shared<AdjuntoParaSubir>(
        AdjuntoParaSubir{QByteArray(bytes, 'a'), nombre, "archivo", std::move(url)});
}

TEST(RegistroDeTrabajo, UploadsOnlyWhatIsMissingWithProgressByBytes) {
    FakeAccesoAlRegistro acceso;
    std::vector<double> progreso;
    const auto hecho = adjunto(100, "a.pdf", QStringLiteral("/uploads/a"));
    const auto nuevo = adjunto(300, "b.pdf");
    const EntradaDeHistorial e = test::runTask(registrarTrabajo(
        &acceso, "t1", {hecho, nuevo}, [&](double p) { progreso.push_back(p); }, "Listo"));
    EXPECT_EQ(e.id, QStringLiteral("e1"));
    EXPECT_EQ(acceso.subidas, std::vector<QString>{"b.pdf"});
    // Of 400 bytes 100 were already up; half of the other 300 makes (100 + 150) / 400 = 0.625.
    EXPECT_EQ(progreso, (std::vector<double>{0.625, 1.0}));
    EXPECT_EQ(nuevo->mediaUrl, QStringLiteral("/uploads/b.pdf-300"));
    EXPECT_EQ(
        acceso.posteado.at("adjuntos"),
        Json::array({Json{{"mediaUrl", "/uploads/a"}, {"name", "a.pdf"}, {"type", "archivo"}, {"size", 100}},
                     Json{{"mediaUrl", "/uploads/b.pdf-300"}, {"name", "b.pdf"}, {"type", "archivo"}, {"size", 300}}}));
}

TEST(RegistroDeTrabajo, FailureKeepsWhatWasUploadedForTheNextCall) {
    FakeAccesoAlRegistro acceso;
    acceso.falla = "b.pdf";
    const auto a = adjunto(100, "a.pdf");
    const auto b = adjunto(100, "b.pdf");
    EXPECT_THROW(test::runTask(registrarTrabajo(&acceso, "t1", {a, b}, nullptr, "x")), std::runtime_error);
    // "a" went up before "b" threw and keeps its address, so the second call uploads only "b".
    EXPECT_TRUE(a->mediaUrl);
    EXPECT_TRUE(acceso.posteado.is_null());
    acceso.falla.clear();
    acceso.subidas.clear();
    test::runTask(registrarTrabajo(&acceso, "t1", {a, b}, nullptr, "x"));
    EXPECT_EQ(acceso.subidas, std::vector<QString>{"b.pdf"});
}

TEST(RegistroDeTrabajo, NoAttachmentsOrEmptyFilesReportNoProgress) {
    FakeAccesoAlRegistro acceso;
    int reportes = 0;
    test::runTask(registrarTrabajo(
        &acceso, "t1", {}, [&](double) { ++reportes; }, "solo texto"));
    EXPECT_EQ(acceso.posteado.at("adjuntos"), Json::array());
    test::runTask(registrarTrabajo(
        &acceso, "t1", {adjunto(0, "vacio.txt")}, [&](double) { ++reportes; }, "x"));
    // An empty file is still uploaded. The fake reports 0.5 for it, but with 0 bytes in total
    // there is no fraction to pass on.
    EXPECT_EQ(acceso.subidas, std::vector<QString>{"vacio.txt"});
    EXPECT_EQ(reportes, 0);
}

TEST(RegistroDeTrabajo, DemoModeFailsBeforeAnyUpload) {
    try {
        // A null access object means demo mode; the logic_error sets it apart from the
        // runtime_error of a failed upload.
        test::runTask(registrarTrabajo(nullptr, "t1", {adjunto(10, "a")}, nullptr, "x"));
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Registrar trabajo necesita el server");
    }
}

}  // namespace
}  // namespace tolvan
