// The root view over tolvan-devserver: the first page with and without a saved session,
// the routes, the time-zone report, and a sign-out that leaves nothing of the account on
// the device for the next one.

#include "core/media/abrir_archivo.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/media_cache.h"
#include "core/net/api_config.h"
#include "core/preferences.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/theme/theme_controller.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/navigation/navigator.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "inicio/almacen_del_proceso.h"
#include "inicio/arranque.h"
#include "inicio/limpieza_de_sesion.h"
#include "inicio/my_app.h"
#include "net/support/memory_token_storage.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include <sys/stat.h>

namespace tolvan::test {
namespace {

// The theme chosen before dresses the program from its first frame on.
class TemaAlArrancar : public TempPreferencesTest {
protected:
    void TearDown() override {
        themeController().load();
        AppTheme::light().aplicar(*qApp);
        TempPreferencesTest::TearDown();
    }
};

TEST_F(TemaAlArrancar, ElTemaGuardadoVisteLaPrimeraVentana) {
    const std::pair<const char*, const TolvanColors> casos[] = {{"dark", TolvanColors::dark()},
                                                                {"high_contrast", TolvanColors::highContrast()},
                                                                {"light", TolvanColors::light()}};
    for (const auto& [clave, colores] : casos) {
        prefs().setString(QString::fromLatin1(ThemeController::kClave), QString::fromLatin1(clave));
        QObject dueno;
        vestirConElTemaGuardado(*qApp, &dueno);
        EXPECT_EQ(claveDe(themeController().tema()), QString::fromLatin1(clave));
        EXPECT_EQ(qApp->palette().color(QPalette::Window), colores.fondo) << clave;
    }
}

// What Qt draws itself speaks Spanish: the file dialog's buttons and labels.
TEST(TraduccionesDeQt, ElSelectorDeArchivosHablaEspanol) {
    ASSERT_TRUE(instalarTraduccionesDeQt());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Abrir"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}

class RaizConServidor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        ApiConfig::setApiBaseForTesting(server.baseUrl());
        ajustesDelAlmacenDelProceso().carpeta = dir.filePath(QStringLiteral("datos"));
        MediaCache::carpetaRaiz() = dir.filePath(QStringLiteral("cache"));
        MediaCache::reiniciar();
        ajustesDeMediaCache().carpeta = dir.filePath(QStringLiteral("datos/media_cache"));
        root.resize(1280, 800);
    }
    void TearDown() override {
        delete app.data();
        soltarLocalStore();
        ajustesDelAlmacenDelProceso().carpeta.clear();
        MediaCache::carpetaRaiz().clear();
        MediaCache::reiniciar();
        ajustesDeMediaCache().carpeta.clear();
        ApiConfig::setApiBaseForTesting(QString());
    }

    void iniciarSesion(const DevServer::Session& sesion) {
        ASSERT_FALSE(sesion.token.isEmpty());
        runTask(servicios.session.save(sesion.token, sesion.userId));
    }

    void arrancar() {
        OpcionesDeArranque o;
        o.preferencias = &preferencias;
        o.despuesDelPrimerCuadro = false;
        app = runTask(arrancarAplicacion(servicios, &root, o));
        ASSERT_TRUE(app);
        root.show();
        ASSERT_TRUE(waitUntil([&] { return pagina() != nullptr; }));
    }

    QWidget* pagina() const {
        if (!app || !app->navigator()->actual()) return nullptr;
        return app->navigator()->actual()->pagina();
    }
    WorkspaceView* vista() const { return qobject_cast<WorkspaceView*>(pagina()); }

    int reportesDeZona() {
        int n = 0;
        const Json recibido = server.received();
        for (const auto& r : recibido["requests"])
            if (r.value("path", "") == "/api/devices/timezone") ++n;
        return n;
    }

    std::set<std::string> chatsEnElAlmacen() {
        auto almacen = localStore();
        runTask(almacen->init());
        std::set<std::string> ids;
        for (const Json& chat : runTask(almacen->loadChats())) ids.insert(chat.value("id", std::string()));
        return ids;
    }

    QTemporaryDir dir;
    DevServer server;
    MemoryTokenStorage storage;
    Preferences preferencias{
        QDir::temp().filePath(QStringLiteral("tolvan_raiz_%1.ini").arg(QCoreApplication::applicationPid()))};
    ServiciosDelProceso servicios{storage, preferencias};
    QWidget root;
    QPointer<MyApp> app;
};

TEST_F(RaizConServidor, SinSesionMuestraLaPaginaSinSesionYNoReportaZona) {
    arrancar();
    EXPECT_EQ(pagina()->objectName(), QStringLiteral("sinSesion"));
    QCoreApplication::processEvents();
    EXPECT_EQ(reportesDeZona(), 0);
    // A storage that keeps the session has nothing to tell.
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
}

// Without a system keyring the session lives in memory only: the user is told once per run
// that the next start asks to sign in again; with a keyring nothing is said.
TEST_F(RaizConServidor, SinLlaveroSeAvisaUnaVezQueLaSesionNoSeGuarda) {
    const auto aviso = [] {
        ToastView* t = Toaster::enPantalla();
        return t && t->texto() == QStringLiteral("Tu sesión no se va a guardar");
    };
    storage.sinLlavero = true;
    iniciarSesion(server.signInDemo());
    arrancar();
    ASSERT_TRUE(waitUntil(aviso, 2000));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    EXPECT_TRUE(Toaster::enPantalla()->opciones().descripcion.contains(QStringLiteral("llavero")));
    // The workspace made again in the same run says nothing more.
    Toaster::ocultar();
    QPointer<WorkspaceView> antes = vista();
    ASSERT_TRUE(antes);
    app->_irA(QStringLiteral("/"));
    ASSERT_TRUE(waitUntil([&] { return vista() != nullptr && vista() != antes.data(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(aviso());
}

TEST_F(RaizConServidor, ConSesionAbreElWorkspaceYReportaLaZonaUnaVez) {
    iniciarSesion(server.signInDemo());
    arrancar();
    ASSERT_NE(vista(), nullptr) << pagina()->objectName().toStdString();
    ASSERT_TRUE(waitUntil([&] { return reportesDeZona() >= 1; }));
    // The chats of the server reach the list, and no second report follows.
    ASSERT_TRUE(waitUntil([&] { return vista()->controller().chatsCargados(); }));
    EXPECT_FALSE(vista()->controller().chats().empty());
    EXPECT_EQ(reportesDeZona(), 1);
}

TEST_F(RaizConServidor, LasRutasDeActivacion) {
    arrancar();
    struct Caso {
        const char* nombre;
        bool hayRuta;
    };
    const Caso casos[] = {
        {"/activar/ABC", true}, {"/activar/ABC/x", false}, {"/activar", false}, {"/otra", false}, {"/", true}};
    for (const auto& c : casos) {
        auto ruta = app->_route(AjustesDeRuta{QString::fromLatin1(c.nombre), {}});
        EXPECT_EQ(ruta != nullptr, c.hayRuta) << c.nombre;
    }
    // Pushed by name, the activation page shows with its code.
    app->_irA(QStringLiteral("/activar/ABC"));
    ASSERT_TRUE(waitUntil([&] { return pagina() && pagina()->objectName() == QLatin1String("activacion"); }));
}

// The fault: the store served every account of the process and a sign-out only cleared
// the preference keys, so the next account saw the previous one's chats and media.
TEST_F(RaizConServidor, AlCerrarSesionLaSiguienteCuentaNoVeNadaDeLaAnterior) {
    iniciarSesion(server.signInDemo());
    arrancar();
    ASSERT_NE(vista(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return vista()->controller().chatsCargados(); }));
    std::set<std::string> deA;
    for (const Json& chat : vista()->controller().chats()) deA.insert(chat.value("id", std::string()));
    ASSERT_FALSE(deA.empty());
    // The chats reach the cache, and the media caches hold a picture and a download.
    ASSERT_TRUE(waitUntil([&] { return !chatsEnElAlmacen().empty(); }));
    for (const QString& carpeta :
         QStringList{MediaCache::carpetaRaiz() + QStringLiteral("/tolvan_iconos"), ajustesDeMediaCache().carpeta}) {
        ASSERT_TRUE(QDir().mkpath(carpeta));
        QFile f(carpeta + QStringLiteral("/de_a.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png de la cuenta A");
    }

    bool cerrada = false;
    QObject::connect(app, &MyApp::sesionCerrada, [&] { cerrada = true; });
    vista()->controller().desconectar();
    app->_logout();
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    EXPECT_EQ(pagina()->objectName(), QStringLiteral("sinSesion"));
    EXPECT_FALSE(servicios.session.isLoggedIn());
    EXPECT_TRUE(chatsEnElAlmacen().empty());
    for (const QString& carpeta : carpetasDeMedios()) EXPECT_FALSE(QDir(carpeta).exists()) << carpeta.toStdString();

    // The second account signs in on the same device: its cache holds only its own chats.
    soltarLocalStore();
    iniciarSesion(server.signIn(QString::fromLatin1(DevServer::kPeerInvitation)));
    volverAlInicio(app->navigator(), [this](QWidget* p) { return app->_inicio(p); });
    ASSERT_TRUE(waitUntil([&] { return vista() && vista()->controller().chatsCargados(); }));
    std::set<std::string> deB;
    for (const Json& chat : vista()->controller().chats()) deB.insert(chat.value("id", std::string()));
    ASSERT_TRUE(waitUntil([&] { return !chatsEnElAlmacen().empty(); }));
    for (const std::string& id : chatsEnElAlmacen()) EXPECT_TRUE(deB.count(id)) << id;
    // The demo user has chats the second person is not in: none of them is cached.
    bool algunoSoloDeA = false;
    for (const std::string& id : deA) algunoSoloDeA = algunoSoloDeA || !deB.count(id);
    EXPECT_TRUE(algunoSoloDeA);
}

// A home of this test's own, with the program's folders where they are by default (no
// folder of the fixture): what the program writes lands under it and nowhere else.
class HogarPropio {
public:
    HogarPropio() : anterior_(qgetenv("HOME")) {
        qputenv("HOME", dir_.path().toUtf8());
        ajustesDelAlmacenDelProceso().carpeta.clear();
        MediaCache::carpetaRaiz().clear();
        MediaCache::reiniciar();
        ajustesDeMediaCache().carpeta.clear();
        AbrirArchivo::carpetaBase().clear();
        AbrirArchivo::lanzador() = [](const QUrl&) { return true; };
    }
    ~HogarPropio() {
        AbrirArchivo::restablecer();
        qputenv("HOME", anterior_);
    }
    QString ruta() const { return dir_.path(); }

    // Every entry under the home, with its permission bits.
    std::map<QString, unsigned> entradas() const {
        std::map<QString, unsigned> out;
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString ruta = it.next();
            struct stat info {};
            if (::lstat(QFile::encodeName(ruta).constData(), &info) == 0)
                out[ruta.mid(dir_.path().size())] = info.st_mode & 07777;
        }
        return out;
    }

private:
    QTemporaryDir dir_;
    QByteArray anterior_;
};

// The faults: the store, its log files and the cache folders were made 0644 and 0755 under
// the usual umask, and the documents opened with other applications stayed after a
// sign-out.
TEST_F(RaizConServidor, LoDeLaCuentaEsSoloDelUsuarioYNoQuedaNadaAlCerrarSesion) {
    const mode_t umaskAnterior = ::umask(022);
    HogarPropio hogar;
    iniciarSesion(server.signInDemo());
    arrancar();
    ASSERT_NE(vista(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return vista()->controller().chatsCargados(); }));
    ASSERT_TRUE(waitUntil([&] { return !chatsEnElAlmacen().empty(); }));
    // A picture, a voice note and an opened document of the account.
    auto generado = [&](const char* nombre) -> QString {
        return server.baseUrl() + QStringLiteral("/__control/media/generado/") + QString::fromLatin1(nombre) +
               QStringLiteral("?bytes=3000");
    };
    EXPECT_TRUE(runTask(MediaCache::iconos().obtener(generado("avatar.png"))).has_value());
    EXPECT_TRUE(runTask(cachedMediaPath(generado("nota.m4a"))).has_value());
    EXPECT_EQ(runTask(abrirConAppDelSistema(nullptr, QStringLiteral("informe.pdf"), generado("informe.pdf"))),
              ResultadoDeApertura::abierto);

    int archivos = 0;
    for (const auto& [ruta, modo] : hogar.entradas()) {
        const bool carpeta = QFileInfo(hogar.ruta() + ruta).isDir();
        archivos += !carpeta;
        EXPECT_EQ(modo & 077, 0u) << ruta.toStdString() << " is open to others: " << std::oct << modo;
    }
    EXPECT_GE(archivos, 4) << "the store, its log and the three media files";

    bool cerrada = false;
    QObject::connect(app, &MyApp::sesionCerrada, [&] { cerrada = true; });
    vista()->controller().desconectar();
    app->_logout();
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    QStringList quedan;
    for (const auto& [ruta, modo] : hogar.entradas())
        if (!QFileInfo(hogar.ruta() + ruta).isDir()) quedan << ruta;
    EXPECT_TRUE(quedan.isEmpty()) << quedan.join(u' ').toStdString();
    soltarLocalStore();
    ::umask(umaskAnterior);
}

}  // namespace
}  // namespace tolvan::test
