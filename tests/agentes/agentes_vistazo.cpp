// Shows one state of the agents' screens in one theme, to look at it by eye:
//   agentes_vistazo <state> <light|dark|high_contrast>
// States: hoja_llena (two assistants and two bots), hoja_vacia, hoja_fallo (the bots failed),
// conectar_link (the link card), conectar_codigo (a code counting down), conectar_vencido (an
// expired code), conectar_llave (the key card), aprobar_codigo (the first step with its
// error), aprobar_solicitud (the second step), detalle_activo, detalle_pendiente,
// detalle_revocado, elegir_tope (the chooser with 301 chosen), mis_accesos and agentes_grupo
// (the group panel's agents); each with the suffix "_angosta" in a narrow window. The data
// is made up here, served at once. Prints the window's size on stdout once it is shown. Not a
// test; run it under Xvfb (scripts/screens).

#include "core/net/api_exception.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/agentes_del_grupo.h"
#include "features/workspace/presentation/widgets/agentes/agentes_sheet.h"
#include "features/workspace/presentation/widgets/agentes/aprobar_conexion_dialog.h"
#include "features/workspace/presentation/widgets/agentes/conectar_agente_sheet.h"
#include "features/workspace/presentation/widgets/agentes/detalle_de_agente.h"
#include "features/workspace/presentation/widgets/agentes/elegir_chats_page.h"
#include "features/workspace/presentation/widgets/agentes/mis_accesos_sheet.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"

#include "support/revision_de_iconos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace tolvan;

namespace {

// Builds one screen from fixed sample data and leaves it open in the event loop. The first
// argument picks the state and the second the theme; the state also sets three flags (empty,
// failing, expired) that the sample source reads, handing two of them to its repository. Three
// timers then drive the window: at 100 ms the screen is opened and its fields and buttons are
// worked by object name, at 400 ms a card is scrolled into view, and at 900 ms the size is
// printed. Nothing done on a screen is stored, so the samples stay the same throughout a run.
const int64_t kHora = 3'600'000;

// Sample times are counted back from the moment of the run, so texts such as "an hour ago" look
// the same whenever the program is started.
int64_t ahora() { return QDateTime::currentMSecsSinceEpoch(); }

// Starts every sample from the same base: created 26 hours ago, able to read the board, with both
// chat options available. Callers then change what sets their sample apart.
AccesoDelegado acceso(const char* id, const char* etiqueta, const char* estado, bool escribe) {
    AccesoDelegado a;
    a.id = QString::fromLatin1(id);
    a.etiqueta = QString::fromUtf8(etiqueta);
    a.estado = QString::fromLatin1(estado);
    a.alcance << QStringLiteral("tablero");
    if (escribe) a.alcance << QStringLiteral("escritura");
    a.creadoEn = ahora() - 26 * kHora;
    a.chatsDisponible = true;
    a.chatsTodosDisponible = true;
    return a;
}

// The order is part of the contract: main takes the active, pending and revoked details from
// positions 0, 2 and 3, and the chooser from position 0. A new sample belongs at the end.
std::vector<AccesoDelegado> accesosDeMuestra() {
    AccesoDelegado claude = acceso("ag-claude", "Claude de Soporte", "activo", true);
    claude.canjeadoEn = ahora() - 25 * kHora;
    // A third of an hour is 1,200,000 ms, so the last use shows as 20 minutes ago.
    claude.ultimoUso = ahora() - kHora / 3;
    claude.clienteHost = QStringLiteral("claude.ai");
    claude.chats = 3;
    claude.origen = QStringLiteral("link");
    AccesoDelegado cursor = acceso("ag-cursor", "Cursor en la notebook", "activo", false);
    cursor.canjeadoEn = ahora() - 2 * kHora;
    cursor.chatsTodos = true;
    AccesoDelegado pendiente = acceso("ag-pend", "Claude Code", "pendiente", false);
    AccesoDelegado viejo = acceso("ag-viejo", "ChatGPT de pruebas", "revocado", false);
    viejo.revocadoEn = ahora() - 30 * 24 * kHora;
    viejo.motivo = QStringLiteral("sin_uso");
    return {claude, cursor, pendiente, viejo};
}

// Answers without suspending, so a screen has its data as soon as it asks. The first flag empties
// the list and the second makes new codes expired. The calls that change a grant return a default
// one and store nothing, so listing again gives the same samples.
class RepositorioDeMuestra : public AgentesRepository {
public:
    explicit RepositorioDeMuestra(bool vacio, bool vencido) : vacio_(vacio), vencido_(vencido) {}

    QCoro::Task<std::vector<AccesoDelegado>> listar() override {
        co_return vacio_ ? std::vector<AccesoDelegado>{} : accesosDeMuestra();
    }
    QCoro::Task<CodigoDeAgente> crear(QString etiqueta, bool escritura) override {
        CodigoDeAgente c;
        // The label is left empty here and set on the next line, because the helper takes a C
        // string and the label typed in the sheet arrives as a QString.
        c.acceso = acceso("ag-nuevo", "", "pendiente", escritura);
        c.acceso.etiqueta = etiqueta;
        c.acceso.chatsDisponible = false;
        c.codigo = QStringLiteral("K7QM-2XRP");
        // 9 * 60,000 + 42,000 is 582,000 ms, so the countdown starts at 9:42. An expired code
        // ended one second ago, so the card is past its time from the first paint.
        c.venceEn = vencido_ ? ahora() - 1000 : ahora() + 9 * 60'000 + 42'000;
        co_return c;
    }
    QCoro::Task<LinkDeAgente> crearConLink(QString etiqueta, bool escritura) override {
        LinkDeAgente l;
        l.acceso = acceso("ag-link", "", "activo", escritura);
        l.acceso.etiqueta = etiqueta;
        l.acceso.chatsDisponible = false;
        l.link = QStringLiteral("https://api.tolvan.app/mcp/conectar/lk-7f3k2q9x8w1m4n6p");
        co_return l;
    }
    QCoro::Task<LinkDeAgente> rotarLink(QString) override { co_return LinkDeAgente{}; }
    QCoro::Task<AccesoDelegado> revocar(QString) override { co_return AccesoDelegado{}; }
    QCoro::Task<AccesoDelegado> cambiarPermiso(QString, bool) override { co_return AccesoDelegado{}; }
    QCoro::Task<AccesoDelegado> cambiarChats(QString, std::optional<bool>, std::optional<bool>) override {
        co_return AccesoDelegado{};
    }
    QCoro::Task<std::vector<ChatElegible>> chatsDelAgente(QString) override {
        std::vector<ChatElegible> r;
        const char* nombres[] = {"Equipo Producto", "Años de Diseño", "Ana Paz", "Lanzamiento 2.5", "Infra",
                                 "Beto Vera",       "Compras",        "Soporte", "Marketing",       "Ventas Norte"};
        // The list is longer than the number chosen, so the chooser also has rows left unchosen at
        // its end. The first ten carry names, with 2 and 5 as two-person chats and 4 with a team
        // and its colour; the rest are numbered groups.
        for (int i = 0; i < 320; ++i) {
            ChatElegible c;
            c.id = QStringLiteral("c%1").arg(i);
            c.nombre = i < 10 ? QString::fromUtf8(nombres[i]) : QStringLiteral("Grupo %1").arg(i);
            c.tipo = (i == 2 || i == 5) ? QStringLiteral("directo") : QStringLiteral("grupo");
            if (i == 4) {
                c.equipoNombre = QStringLiteral("Infra");
                c.equipoColor = QStringLiteral("#00897B");
            }
            c.permitido = i != 6;
            // Positions 0 to 301 are 302 chats, and leaving out 6, which isn't permitted, makes
            // the 301 chosen that the state "elegir_tope" is meant to show.
            c.elegido = i != 6 && i < 302;
            r.push_back(c);
        }
        co_return r;
    }
    QCoro::Task<void> guardarChatsDelAgente(QString, QStringList) override { co_return; }
    QCoro::Task<QString> canjear(QString) override { co_return QStringLiteral("llave-4f9c2a7e1b8d46c0a3e5"); }
    QCoro::Task<SolicitudDeConexion> verSolicitud(QString codigo) override {
        // Codes that begin with QWER find a request and others get a 404. main types QWER-7788 to
        // reach the second step and ABCD-0000 to stay on the first with its error. The exception
        // reaches the dialog when it awaits the task.
        if (!codigo.startsWith(QLatin1String("QWER")))
            throw ApiException(404, QStringLiteral("No hay ninguna conexión esperando ese código."));
        SolicitudDeConexion s;
        s.nombre = QStringLiteral("ChatGPT");
        s.host = QStringLiteral("chatgpt.com");
        s.pideEscritura = true;
        co_return s;
    }
    QCoro::Task<AccesoDelegado> aprobarConexion(QString, bool) override { co_return AccesoDelegado{}; }
    QCoro::Task<void> rechazarConexion(QString) override { co_return; }
    QCoro::Task<bool> conexionPorUrlDisponible() override { co_return true; }

private:
    bool vacio_;
    bool vencido_;
};

EnlaceDeAcceso enlace(const char* id, const char* label, const char* status, bool online, const char* chat) {
    EnlaceDeAcceso e;
    e.id = QString::fromLatin1(id);
    e.label = QString::fromUtf8(label);
    e.status = QString::fromLatin1(status);
    e.online = online;
    // A null chat leaves the name unset, as for a link whose chat is gone or for agents listed
    // inside the group itself.
    if (chat) e.chatName = QString::fromUtf8(chat);
    return e;
}

// Feeds the sheets that take a source. The failing flag touches the links alone, so in
// "hoja_fallo" the assistants still load beside the failed bots.
class FuenteDeMuestra : public FuenteDeAgentes {
public:
    FuenteDeMuestra(bool vacio, bool falla, bool vencido) : vacio_(vacio), falla_(falla), vencido_(vencido) {}

    std::unique_ptr<AgentesRepository> repositorioDeAgentes() override {
        // Every call makes a new repository. Two of them behave alike, since they hold nothing but
        // the flags, so main can use its own beside one that a sheet asks for.
        return std::make_unique<RepositorioDeMuestra>(vacio_, vencido_);
    }
    QString nombrePropio() const override { return QStringLiteral("Renata P."); }
    std::vector<ChatDeLaLista> chats() const override {
        return {{QStringLiteral("c1"), QStringLiteral("Equipo Producto")},
                {QStringLiteral("c2"), QStringLiteral("Ventas")}};
    }
    QCoro::Task<std::optional<MisEnlaces>> cargarMisEnlaces() override {
        // No value means the load failed, while an empty MisEnlaces means it worked and there is
        // nothing to show. The two lead to different screens, so the failure is decided first.
        if (falla_) co_return std::nullopt;
        MisEnlaces m;
        if (vacio_) co_return m;
        // One entry for each situation a link can be shown in here: a request still pending,
        // active and online, active and offline, closed because its chat was deleted, and closed
        // by expulsion.
        m.pendientes.push_back(
            {QStringLiteral("Bot de facturas"), QStringLiteral("Administración"), QStringLiteral("t1")});
        m.links.push_back(enlace("l1", "n8n de pedidos", "active", true, "Equipo Producto"));
        m.links.push_back(enlace("l2", "Reportes semanales", "active", false, "Lanzamiento 2.5"));
        EnlaceDeAcceso huerfano = enlace("l3", "Bot de stock", "closed", false, nullptr);
        huerfano.huerfano = true;
        huerfano.closedReason = QStringLiteral("chat_deleted");
        huerfano.movimientos = 2;
        m.links.push_back(huerfano);
        EnlaceDeAcceso echado = enlace("l4", "Alertas", "closed", false, "Infra");
        echado.closedReason = QStringLiteral("expelled");
        m.links.push_back(echado);
        co_return m;
    }
    QCoro::Task<std::optional<QString>> cancelarAcceso(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> reasignarEnlace(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> revocarEnlace(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> rotarEnlace(QString) override { co_return std::nullopt; }

private:
    bool vacio_;
    bool falla_;
    bool vencido_;
};

class SacarDeMuestra : public SacarAgente {
public:
    QCoro::Task<bool> sacarAgenteDelGrupo(EnlaceDeAcceso) override { co_return true; }
};

// The four rows mix whose the agent is, its kind, whether it is online and whether it may be taken
// out. The second leaves puedoSacar unset, so it shows a row without that permission, and the
// third has a name too long for its line.
std::vector<EnlaceDeAcceso> agentesDelGrupo() {
    EnlaceDeAcceso mio = enlace("asis-1", "Claude de Soporte", "active", false, nullptr);
    mio.tipo = QStringLiteral("asistente");
    mio.mine = true;
    mio.puedoSacar = true;
    EnlaceDeAcceso otro = enlace("asis-2", "Cursor de Beto", "active", false, nullptr);
    otro.tipo = QStringLiteral("asistente");
    otro.duenoNombre = QStringLiteral("Beto Vera");
    EnlaceDeAcceso externo = enlace("l1", "n8n de pedidos con un nombre largo que no entra", "active", true, nullptr);
    externo.tipo = QStringLiteral("externo");
    externo.duenoNombre = QStringLiteral("Ana Paz");
    externo.puedoSacar = true;
    EnlaceDeAcceso apagado = enlace("l2", "Reportes", "active", false, nullptr);
    apagado.tipo = QStringLiteral("externo");
    apagado.mine = true;
    apagado.puedoSacar = true;
    return {mio, otro, externo, apagado};
}

// The group panel's look around its agents: the surface and a title.
QWidget* panelDelGrupo(QWidget* padre) {
    auto* panel = new QWidget(padre);
    // A plain child widget doesn't paint its own background by default; without this the palette
    // colour set below would not be seen.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, TolvanColorsX::colors(padre).superficie);
    panel->setPalette(p);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(20, 20, 20, 20);
    auto* titulo = new QLabel(QStringLiteral("3 MIEMBROS"), panel);
    titulo->setProperty("estilo", QStringLiteral("secundario"));
    col->addWidget(titulo);
    col->addWidget(new AgentesDelGrupo(agentesDelGrupo(), std::make_shared<SacarDeMuestra>(), panel));
    // Takes up the height left over, so the title and the agents stay together at the top.
    col->addStretch(1);
    return panel;
}

// Does nothing when no button has that name, so a renamed button shows up as a screen stuck at an
// earlier step, not as a crash. A disabled button ignores the click as well, which makes the order
// of the calls in main matter.
void pulsar(QWidget& window, const char* clave) {
    if (auto* b = window.findChild<QAbstractButton*>(QString::fromLatin1(clave))) b->click();
}

void escribir(QWidget& window, const char* clave, const char* texto) {
    if (auto* e = window.findChild<QLineEdit*>(QString::fromLatin1(clave))) e->setText(QString::fromUtf8(texto));
}

// Scrolls the connect sheet so that the card with that key is in view.
void mostrarTarjeta(QWidget& window, const char* clave) {
    QWidget* tarjeta = window.findChild<QWidget*>(QString::fromLatin1(clave));
    if (!tarjeta) return;
    // Climbs from the card to the nearest scroll area around it and stops there, so an outer one
    // is left where it was. The 16 pixels keep the card off the edge of the view.
    for (QWidget* w = tarjeta->parentWidget(); w; w = w->parentWidget())
        if (auto* s = qobject_cast<QScrollArea*>(w)) {
            s->ensureWidgetVisible(tarjeta, 0, 16);
            return;
        }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("hoja_llena");
    // A name that is neither of the other two themes gives the light one, the same as leaving the
    // argument out.
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    const bool angosta = estado.endsWith(QLatin1String("_angosta"));
    // The size of the literal counts its closing null, so 9 - 1 removes the 8 characters of the
    // suffix and "detalle_activo_angosta" becomes "detalle_activo". This has to come before the
    // state is compared with the names below.
    if (angosta) estado.chop(int(sizeof("_angosta") - 1));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(angosta ? 420 : 1000, 820);
    window.setAutoFillBackground(true);
    auto fuente =
        std::make_shared<FuenteDeMuestra>(estado == QLatin1String("hoja_vacia"), estado == QLatin1String("hoja_fallo"),
                                          estado == QLatin1String("conectar_vencido"));
    std::shared_ptr<AgentesRepository> repo = fuente->repositorioDeAgentes();
    // This state is laid out in the window itself before it is shown; the others open their screen
    // over an empty window from the first timer.
    if (estado == QLatin1String("agentes_grupo")) {
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(panelDelGrupo(&window));
    }
    window.move(0, 0);
    window.show();
    // These keep the tasks of the open screens until main ends. They live outside the timer's
    // function, which returns long before a screen is closed, and there are four because the
    // screens' tasks give back different types.
    std::vector<QCoro::Task<void>> abiertas;
    std::vector<QCoro::Task<bool>> detalles;
    std::vector<QCoro::Task<std::optional<AccesoDelegado>>> dialogos;
    std::vector<QCoro::Task<std::optional<int64_t>>> paginas;
    QTimer::singleShot(100, &window, [&] {
        if (estado.startsWith(QLatin1String("hoja_"))) abiertas.push_back(AgentesSheet::mostrar(&window, fuente));
        if (estado == QLatin1String("mis_accesos")) abiertas.push_back(MisAccesosSheet::mostrar(&window, fuente));
        if (estado.startsWith(QLatin1String("conectar_"))) {
            abiertas.push_back(ConectarAgenteSheet::mostrar(&window, fuente));
            // Works because the task runs at once up to its first suspension, so the sheet's
            // fields already exist when mostrar returns. If the sheet were built after a
            // suspension, the name would not be found and the field would stay empty.
            escribir(window, "etiqueta-agente", "Claude de Soporte");
            if (estado == QLatin1String("conectar_link")) {
                // The permission is chosen before the link is created, since creating it passes
                // the permission on to the repository.
                pulsar(window, "permiso-modifica");
                pulsar(window, "crear-link");
            } else {
                // The code, expired and key states share this path: the section is unfolded, then
                // a code is generated. The expired one differs by the source's flag alone, and the
                // key one goes a step further from the code just made.
                if (auto* s = window.findChild<SeccionPlegable*>(QStringLiteral("otras-formas"))) s->setExpandida(true);
                pulsar(window, "generar-codigo");
                if (estado == QLatin1String("conectar_llave")) pulsar(window, "usar-sin-instalar");
            }
        }
        if (estado.startsWith(QLatin1String("aprobar_"))) {
            dialogos.push_back(AprobarConexionDialog::mostrar(&window, repo));
            const bool solicitud = estado == QLatin1String("aprobar_solicitud");
            escribir(window, "codigo-conexion", solicitud ? "QWER-7788" : "ABCD-0000");
            pulsar(window, "ver-conexion");
        }
        if (estado.startsWith(QLatin1String("detalle_"))) {
            const auto todos = accesosDeMuestra();
            // Any other name that begins with "detalle_" falls through to the revoked sample.
            const AccesoDelegado& a = estado == QLatin1String("detalle_activo")      ? todos[0]
                                      : estado == QLatin1String("detalle_pendiente") ? todos[2]
                                                                                     : todos[3];
            detalles.push_back(DetalleDeAgente::mostrar(&window, a, repo, Clock::system()));
        }
        if (estado == QLatin1String("elegir_tope"))
            paginas.push_back(ElegirChatsPage::abrir(&window, accesosDeMuestra()[0], repo, Clock::system()));
    });
    // Scrolling comes in a later turn than the clicks, because the card made by them needs its
    // place in the layout before it can be brought into view.
    QTimer::singleShot(400, &window, [&] {
        if (estado == QLatin1String("conectar_link")) mostrarTarjeta(window, "tarjeta-link");
        if (estado == QLatin1String("conectar_codigo") || estado == QLatin1String("conectar_vencido"))
            mostrarTarjeta(window, "tarjeta-codigo");
        if (estado == QLatin1String("conectar_llave")) mostrarTarjeta(window, "tarjeta-llave");
    });
    QTimer::singleShot(900, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        // The program goes on running after this line. With stdout sent to a pipe or a file the
        // text would otherwise stay in the buffer, and a script waiting for the size would not get
        // it.
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
