// Pictures the user picks: the group's photo, the own photo and a wallpaper, against the fake
// server and a picker whose answers the test sets.
#include "controller_fixture.h"

#include "core/net/api_config.h"
#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"

namespace tolvan::test {
namespace {

// Checks how the controller picks and stores pictures, with a picker that notes each request and
// answers from fields the test sets. A picture goes from the picker to the server's upload, and
// the address that comes back is then written to the chat, the own profile or the wallpaper. The
// fixture's cargar() builds the controller and loads the chats, so it has to run before a test
// touches c. Tests read the picker's pedidos for what was asked of the user and the server's logs
// for what was sent. An empty answer from the picker means that the user chose nothing.
class ElegidorFalso : public ElegidorDeImagenes {
public:
    QCoro::Task<std::optional<Imagen>> elegirImagen(Origen origen, int anchoMaximo, std::optional<int> altoMaximo,
                                                    int calidad) override {
        pedidos.push_back(Json{{"camara", origen == Origen::camara},
                               {"ancho", anchoMaximo},
                               {"alto", altoMaximo ? Json(*altoMaximo) : Json()},
                               {"calidad", calidad}});
        auto copia = imagen;
        co_return copia;
    }
    QCoro::Task<std::optional<Archivo>> elegirArchivo(QStringList extensiones) override {
        pedidos.push_back(Json{{"extensiones", extensiones.join(",").toStdString()}});
        auto copia = archivo;
        co_return copia;
    }

    std::optional<Imagen> imagen = Imagen{QByteArray("jpg"), QStringLiteral("foto.jpg")};
    std::optional<Archivo> archivo;
    JsonList pedidos;
};

class Fotos : public ControladorTest {
protected:
    // Server mode (or the demo) with a picker, after the start-up load as "u-yo"; "g" open.
    void cargar(bool conServidor = true) {
        // Without a server in the options the controller runs as the demo, and "g" and "d" can
        // only come from the sample chats.
        WorkspaceController::Opciones o;
        o.clock = &clock;
        o.localStore = almacen;
        if (conServidor) o.servidor = servidor;
        o.elegidorDeImagenes = elegidor;
        o.chatsDeMuestra = JsonList{Json{{"id", "g"}, {"isGroup", true}}, Json{{"id", "d"}}};
        o.fabricaDeSocket = [this](const QString& address) {
            // The channel of the latest connection is kept in canal, so a test can reach the one
            // the controller is using.
            return std::make_unique<WebSocketClient>(address, clock, [this](const QString&) {
                canal = std::make_shared<CanalFalso>();
                return canal;
            });
        };
        c = std::make_unique<WorkspaceController>(std::move(o));
        if (conServidor) {
            // The profile and the chats must be in place before loadFromBackend(), which reads
            // them.
            servidor->me = {{"id", "u-yo"}, {"name", "Yo"}};
            servidor->chats = {Json{{"id", "g"}, {"name", "Obra"}, {"isGroup", true}}, Json{{"id", "d"}}};
            runTask(c->loadFromBackend());
        }
        c->openChat("g");
        // The start-up load has already made requests; with the logs emptied, a test counts only
        // its own.
        servidor->llamadas.clear();
        servidor->pedidosDeLista.clear();
    }

    std::shared_ptr<ElegidorFalso> elegidor = std::make_shared<ElegidorFalso>();
};

TEST_F(Fotos, TheGroupPhotoGoesToTheGroupOfTheStartEvenWhenAnotherChatOpens) {
    cargar();
    Compuerta compuerta;
    servidor->compuertaDeSubidas = &compuerta;
    // The task starts running at the call and stops at the gate in the upload, so "d" opens while
    // the photo of "g" is still on its way. The chat has to be fixed at the start: read after the
    // upload, the active chat would be "d".
    auto foto = c->pickGroupAvatar();
    c->openChat("d");
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(foto)), std::nullopt);
    EXPECT_EQ(elegidor->pedidos[0], (Json{{"camara", false}, {"ancho", 720}, {"alto", nullptr}, {"calidad", 85}}));
    ASSERT_EQ(servidor->pedidosDeLista.size(), 1u);
    EXPECT_EQ(servidor->pedidosDeLista[0]["id"], "g");
    EXPECT_EQ(servidor->pedidosDeLista[0]["body"], (Json{{"avatarUrl", "/uploads/1-foto.jpg"}}));
    EXPECT_EQ(chat("g")["avatarUrl"], "/uploads/1-foto.jpg");
}

TEST_F(Fotos, GroupPhotoFailuresAndAFileWithoutAPath) {
    cargar();
    servidor->fallar["subirBytes"] = 0;
    EXPECT_EQ(runTask(c->pickGroupAvatar(true)), "Error de red");
    // The assignment replaces the whole map, so the upload works again and only the patch of the
    // chat fails.
    servidor->fallar = {{"patchChat", 413}};
    EXPECT_EQ(runTask(c->pickGroupAvatar()), "fallo 413");
    servidor->fallar.clear();
    // A failure that is not an API error has no message to show, so the method's own text comes
    // out.
    servidor->fallarSinApi = {"patchChat"};
    EXPECT_EQ(runTask(c->pickGroupAvatar()), "No se pudo subir la foto del grupo de trabajo");
    // In the last two attempts the upload itself succeeded; the chat still gets no photo until the
    // patch is accepted.
    EXPECT_FALSE(chat("g").contains("avatarUrl"));

    // A file with a name but no local path is an error, found before anything is uploaded. No file
    // at all, further down, is a cancelled pick and gives no error.
    elegidor->archivo = ElegidorDeImagenes::Archivo{std::nullopt, QStringLiteral("nube.png")};
    EXPECT_EQ(runTask(c->pickGroupAvatarFile()), "No se pudo leer el archivo");
    EXPECT_EQ(elegidor->pedidos.back()["extensiones"], "svg,png,jpg,jpeg,webp,gif");
    EXPECT_EQ(servidor->cuantas("subirArchivo"), 0);
    elegidor->archivo.reset();
    EXPECT_EQ(runTask(c->pickGroupAvatarFile()), std::nullopt);
    EXPECT_EQ(servidor->cuantas("subirArchivo"), 0);
}

TEST_F(Fotos, TheOwnPhotoKeepsTheProfileBusyOnlyWhileItIsSaved) {
    cargar();
    elegidor->imagen.reset();
    EXPECT_EQ(runTask(c->pickAndUploadAvatar(true)), std::nullopt);
    EXPECT_FALSE(c->perfilOcupado());
    EXPECT_EQ(servidor->cuantas("subirBytes"), 0);

    elegidor->imagen = ElegidorDeImagenes::Imagen{QByteArray("x"), QStringLiteral("yo.jpg")};
    servidor->usuarioRespondido = {{"name", "Yo"}, {"avatarUrl", "/uploads/1-yo.jpg"}};
    Compuerta compuerta;
    servidor->compuertaDeSubidas = &compuerta;
    auto foto = c->pickAndUploadAvatar(true);
    // The pick has already answered and the upload waits at the gate, so the busy flag can be seen
    // halfway through.
    EXPECT_TRUE(c->perfilOcupado());
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(foto)), std::nullopt);
    EXPECT_FALSE(c->perfilOcupado());
    EXPECT_EQ(elegidor->pedidos.back(), (Json{{"camara", true}, {"ancho", 1024}, {"alto", 1024}, {"calidad", 85}}));
    EXPECT_EQ(servidor->pedidosDeLista.back()["body"], (Json{{"avatarUrl", "/uploads/1-yo.jpg"}}));
    EXPECT_EQ(c->profileAvatarUrl(), "/uploads/1-yo.jpg");

    servidor->compuertaDeSubidas = nullptr;
    // Here the upload succeeds and saving the profile fails; the busy flag has to drop on this
    // path too.
    servidor->fallarSinApi = {"patchMe"};
    EXPECT_EQ(runTask(c->pickAndUploadAvatar(false)), "No se pudo subir la foto");
    EXPECT_FALSE(c->perfilOcupado());
}

TEST_F(Fotos, APictureWallpaperKeepsTheAbsoluteAddress) {
    ApiConfig::setApiBaseForTesting(QStringLiteral("https://api.prueba"));
    cargar();
    EXPECT_EQ(runTask(c->pickWallpaperImage("g", false)), std::nullopt);
    EXPECT_EQ(elegidor->pedidos.back()["ancho"], 1440);
    // The wallpaper stores the API base joined to the upload's path, while the group photo above
    // keeps the bare "/uploads/1-foto.jpg".
    EXPECT_EQ(c->wallpaperFor("g"), (Json{{"type", "image"}, {"value", "https://api.prueba/uploads/1-foto.jpg"}}));
    servidor->fallar["subirBytes"] = 500;
    EXPECT_EQ(runTask(c->pickWallpaperImage("g", true)), "fallo 500");
    EXPECT_EQ(c->chatWallpaperType(), "predeterminado");
    // The base is static and outlives the fixture, so the test address must not stay set for the
    // tests that follow.
    ApiConfig::setApiBaseForTesting(QString());
}

TEST_F(Fotos, TheDemoPicksNothing) {
    cargar(false);
    EXPECT_EQ(runTask(c->pickWallpaperImage("g", true)), std::nullopt);
    EXPECT_EQ(runTask(c->pickGroupAvatar()), std::nullopt);
    EXPECT_EQ(runTask(c->pickAndUploadAvatar(false)), std::nullopt);
    // The demo returns before the picker is even asked, and without an error.
    EXPECT_TRUE(elegidor->pedidos.empty());
}

}  // namespace
}  // namespace tolvan::test
