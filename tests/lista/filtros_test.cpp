// The filter dialogs and the filter bar, driven through their widgets over the demo
// workspace: the name's emoji at the caret and its limit, the count that includes a chosen
// non-contact while saving drops it, the order dialog's removals and put-backs, and the bar's
// chips with "Sacar de la barra"; an order row is dragged only by its handle.

#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/barra_de_filtros_de_chats.h"
#include "features/workspace/presentation/widgets/lista/filtro_de_chats_dialog.h"
#include "support/menu_del_programa.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

std::vector<ContactoDeFiltro> tresContactos() {
    return contactosParaFiltro({Json{{"id", "u1"}, {"name", "Beto"}, {"username", "bvera"}},
                                Json{{"id", "u2"}, {"name", "Ana"}}, Json{{"name", "Carla"}, {"username", "carlita"}}});
}

// The box at the end of a contact's row.
QCheckBox* casillaDe(QListWidget* lista, int fila) {
    QWidget* w = lista->itemWidget(lista->item(fila));
    return w ? w->findChild<QCheckBox*>() : nullptr;
}

QStringList tildados(QListWidget* lista) {
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        if (QCheckBox* c = casillaDe(lista, i); c && c->isChecked()) r << lista->item(i)->data(Qt::UserRole).toString();
    return r;
}

TEST(DialogoDeFiltro, EditarConAlguienQueYaNoEsContacto) {
    FiltroDeChatsDialog d(tresContactos(), QStringLiteral("Obra"), {QStringLiteral("u1"), QStringLiteral("ya-no")},
                          true);
    auto* cuantos = d.findChild<QLabel*>(QStringLiteral("filtro-cuantos"));
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("filtro-contactos"));
    auto* guardar = d.findChild<QPushButton*>(QStringLiteral("filtro-guardar"));
    ASSERT_TRUE(cuantos && lista && guardar);
    EXPECT_EQ(guardar->text(), QStringLiteral("Guardar"));
    // Two chosen, one box ticked; saving keeps only the contact.
    EXPECT_EQ(cuantos->text(), QStringLiteral("2 elegidos"));
    EXPECT_EQ(tildados(lista), QStringList{QStringLiteral("u1")});
    ASSERT_TRUE(d.resultado());
    EXPECT_EQ(d.resultado()->miembros, QStringList{QStringLiteral("u1")});
    // The search matches the user name; a contact without id is keyed by its name.
    d.campoDeBusqueda()->setText(QStringLiteral("CARLI"));
    ASSERT_EQ(lista->count(), 1);
    ASSERT_NE(casillaDe(lista, 0), nullptr);
    casillaDe(lista, 0)->click();
    EXPECT_EQ(d.resultado()->miembros, (QStringList{QStringLiteral("u1"), QStringLiteral("Carla")}));
    d.campoDeBusqueda()->setText(QStringLiteral("nadie"));
    EXPECT_EQ(lista->count(), 0);
    // A blank name disables saving.
    d.campoDeNombre()->setText(QStringLiteral("   "));
    d.alternar(QStringLiteral("u2"), true);
    EXPECT_FALSE(guardar->isEnabled());
    EXPECT_FALSE(d.resultado());
}

// A contact's row as the user sees it: the face, the name with its info under it, the box at
// the row's end; a click on the row away from the box flips the box and the count.
TEST(DialogoDeFiltro, LaFilaDeContactoTieneCaraNombreYCasilla) {
    std::vector<ContactoDeFiltro> contactos = contactosParaFiltro(
        {Json{{"id", "u1"}, {"name", "beto Vera"}, {"info", "Compras"}}, Json{{"id", "u2"}, {"name", "Ana"}}});
    FiltroDeChatsDialog d(std::move(contactos), QStringLiteral("Obra"), {QStringLiteral("u2")}, true);
    d.resize(400, 520);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto* lista = d.findChild<QListWidget*>(QStringLiteral("filtro-contactos"));
    ASSERT_NE(lista, nullptr);
    const struct {
        const char* clave;
        const char* inicial;
        bool info;
        bool tildado;
    } casos[] = {{"u2", "A", false, true}, {"u1", "B", true, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.clave);
        auto* fila = d.findChild<QWidget*>(QStringLiteral("filtro-contacto-") + QString::fromLatin1(caso.clave));
        ASSERT_NE(fila, nullptr);
        auto* cara = fila->findChild<UserAvatar*>();
        auto* nombre = fila->findChild<QLabel*>(QStringLiteral("filtro-contacto-nombre"));
        auto* casilla = fila->findChild<QCheckBox*>();
        ASSERT_TRUE(cara && nombre && casilla);
        EXPECT_EQ(cara->datos().radius, 16);
        EXPECT_EQ(cara->datos().inicial, std::optional<QString>(QString::fromLatin1(caso.inicial)));
        EXPECT_EQ(cara->size(), QSize(32, 32));
        EXPECT_EQ(fila->findChild<QLabel*>(QStringLiteral("filtro-contacto-info")) != nullptr, caso.info);
        EXPECT_EQ(casilla->isChecked(), caso.tildado);
        // Face, then name, then the box against the row's end; all inside the row, centred on it.
        EXPECT_LT(cara->geometry().right(), nombre->geometry().left());
        EXPECT_LT(nombre->geometry().right(), casilla->geometry().left());
        EXPECT_GE(casilla->geometry().right(), fila->width() - 16);
        EXPECT_TRUE(fila->rect().contains(cara->geometry()));
        EXPECT_NEAR(cara->geometry().center().y(), fila->height() / 2, 1);
        EXPECT_NEAR(casilla->geometry().center().y(), fila->height() / 2, 2);
    }
    auto* cuantos = d.findChild<QLabel*>(QStringLiteral("filtro-cuantos"));
    auto* fila = d.findChild<QWidget*>(QStringLiteral("filtro-contacto-u1"));
    auto* nombre = fila->findChild<QLabel*>(QStringLiteral("filtro-contacto-nombre"));
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, nombre->mapTo(lista->viewport(), nombre->rect().center()));
    EXPECT_TRUE(fila->findChild<QCheckBox*>()->isChecked()) << "a click on the name ticks the box";
    EXPECT_EQ(cuantos->text(), QStringLiteral("2 elegidos"));
    QTest::mouseClick(fila->findChild<QCheckBox*>(), Qt::LeftButton);
    EXPECT_FALSE(fila->findChild<QCheckBox*>()->isChecked());
    EXPECT_EQ(d.elegidos(), QStringList{QStringLiteral("u2")});
}

TEST(DialogoDeFiltro, ElEmojiVaAlCursorYRespetaElLimite) {
    FiltroDeChatsDialog d(tresContactos(), {}, {}, false);
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("filtro-guardar"))->text(), QStringLiteral("Crear filtro"));
    QLineEdit* nombre = d.campoDeNombre();
    nombre->setText(QStringLiteral("Obra Sur"));
    nombre->setCursorPosition(4);
    d.insertarEmoji(QStringLiteral("🔥"));
    EXPECT_EQ(nombre->text(), QStringLiteral("Obra🔥 Sur"));
    EXPECT_EQ(nombre->cursorPosition(), 6);
    nombre->setSelection(0, 4);
    d.insertarEmoji(QStringLiteral("⭐"));
    EXPECT_EQ(nombre->text(), QStringLiteral("⭐🔥 Sur"));
    nombre->setText(QString(30, QLatin1Char('x')));
    d.insertarEmoji(QStringLiteral("⭐"));
    EXPECT_EQ(nombre->text(), QString(30, QLatin1Char('x')));
}

class ConDemo : public ::testing::Test {
protected:
    void SetUp() override {
        WorkspaceController::Opciones o;
        o.chatsDeMuestra =
            JsonList{Json{{"id", "a"}, {"name", "Ana"}}, Json{{"id", "g"}, {"name", "Obra"}, {"isGroup", true}}};
        o.contactosDeMuestra = JsonList{Json{{"id", "u1"}, {"name", "Beto"}}};
        c = std::make_unique<WorkspaceController>(std::move(o));
        ventana = std::make_unique<QWidget>();
        ventana->resize(1000, 800);
        ventana->show();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<QWidget> ventana;
};

TEST_F(ConDemo, ElDialogoDeFiltroCierraConSuResultado) {
    auto tarea = mostrarFiltroDeChats(ventana.get(), contactosParaFiltro(c->contacts()));
    QCoreApplication::processEvents();
    auto* d = ventana->findChild<FiltroDeChatsDialog*>();
    ASSERT_TRUE(d);
    d->campoDeNombre()->setText(QStringLiteral("  Equipo  "));
    d->alternar(QStringLiteral("u1"), true);
    d->findChild<QPushButton*>(QStringLiteral("filtro-guardar"))->click();
    const std::optional<DatosDeFiltro> datos = runTask(std::move(tarea));
    ASSERT_TRUE(datos);
    EXPECT_EQ(datos->nombre, QStringLiteral("Equipo"));
    EXPECT_EQ(datos->miembros, QStringList{QStringLiteral("u1")});
}

// The name and the search field are one field style, in every theme: as tall as each other and
// both with rounded ends (the corner pixel is not the outline's colour that the middle of the
// left edge has; a field too short for its radius is drawn square).
TEST_F(ConDemo, LosCamposDelDialogoDeFiltroSonDeUnSoloEstilo) {
    for (const AppTheme& tema : {AppTheme::light(), AppTheme::dark(), AppTheme::altoContraste()}) {
        tema.aplicar(*qApp);
        auto tarea = mostrarFiltroDeChats(ventana.get(), contactosParaFiltro(c->contacts()));
        QCoreApplication::processEvents();
        auto* d = ventana->findChild<FiltroDeChatsDialog*>();
        ASSERT_TRUE(d);
        auto* nombre = d->findChild<QLineEdit*>(QStringLiteral("filtro-nombre"));
        auto* buscar = d->findChild<QLineEdit*>(QStringLiteral("filtro-buscar"));
        ASSERT_TRUE(nombre && buscar);
        nombre->clearFocus();
        buscar->clearFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(buscar->height(), nombre->height());
        for (QLineEdit* campo : {nombre, buscar}) {
            SCOPED_TRACE(campo->objectName().toStdString());
            const QImage imagen = campo->grab().toImage();
            const QColor borde = imagen.pixelColor(0, imagen.height() / 2);
            const QColor esquina = imagen.pixelColor(0, 0);
            EXPECT_NE(esquina.rgb(), borde.rgb()) << "a square corner in " << borde.name().toStdString();
        }
        d->findChild<QPushButton*>(QStringLiteral("filtro-cancelar"))->click();
        runTask(std::move(tarea));
        QCoreApplication::processEvents();
    }
    AppTheme::light().aplicar(*qApp);
}

TEST_F(ConDemo, ElDialogoDeOrdenQuitaPoneYBorra) {
    runTask(c->crearFiltroDeChats(QStringLiteral("Equipo"), {QStringLiteral("u1")}));
    const QString propio = c->clavesDeLaBarra().last();
    auto tarea = mostrarOrdenarFiltros(ventana.get(), *c);
    QCoreApplication::processEvents();
    auto* d = ventana->findChild<OrdenarFiltrosDialog*>();
    ASSERT_TRUE(d);
    auto boton = [&](const QString& clave) -> QAbstractButton* {
        QCoreApplication::processEvents();
        return d->findChild<QAbstractButton*>(clave);
    };
    ASSERT_TRUE(boton(QStringLiteral("orden-quitar-no_leidos")));
    boton(QStringLiteral("orden-quitar-no_leidos"))->click();
    ASSERT_TRUE(boton(QStringLiteral("orden-poner-no_leidos")));
    boton(QStringLiteral("orden-poner-no_leidos"))->click();
    boton(QStringLiteral("orden-quitar-") + propio)->click();
    ASSERT_TRUE(boton(QStringLiteral("orden-deshacer-") + propio));
    EXPECT_EQ(d->orden().orden(), (QStringList{QStringLiteral("grupos"), QStringLiteral("no_leidos")}));
    boton(QStringLiteral("orden-guardar"))->click();
    const std::optional<BarraDeFiltros> barra = runTask(std::move(tarea));
    ASSERT_TRUE(barra);
    EXPECT_EQ(barra->orden, (QStringList{QStringLiteral("grupos"), QStringLiteral("no_leidos")}));
    EXPECT_EQ(barra->borrar, QSet<QString>{propio.mid(7)});
}

TEST_F(ConDemo, UnaFilaDelOrdenSeArrastraSoloPorSuAsa) {
    auto tarea = mostrarOrdenarFiltros(ventana.get(), *c);
    QCoreApplication::processEvents();
    auto* d = ventana->findChild<OrdenarFiltrosDialog*>();
    ASSERT_TRUE(d);
    QCoreApplication::processEvents();
    ListaDeOrden* lista = d->lista();
    QWidget* fila = lista->itemWidget(lista->item(1));
    ASSERT_TRUE(fila);
    EXPECT_EQ(fila->objectName(), QStringLiteral("orden-grupos"));
    auto centroDe = [&](const char* clave) {
        QWidget* w = fila->findChild<QWidget*>(QString::fromLatin1(clave));
        return w ? w->mapTo(lista->viewport(), w->rect().center()) : QPoint(-1, -1);
    };
    struct Caso {
        const char* donde;
        QPoint punto;
        bool arrastra;
    };
    const QRect r = lista->visualItemRect(lista->item(1));
    const Caso casos[] = {
        {"asa", centroDe("orden-asa"), true},
        {"texto", QPoint(r.center().x(), r.center().y()), false},
        {"quitar", centroDe("orden-quitar-grupos"), false},
    };
    for (const auto& k : casos) EXPECT_EQ(lista->esAsa(k.punto), k.arrastra) << k.donde;
    d->findChild<QAbstractButton*>(QStringLiteral("orden-cancelar"))->click();
    EXPECT_FALSE(runTask(std::move(tarea)));
}

TEST_F(ConDemo, LaBarraDeFiltros) {
    BarraDeFiltrosDeChats barra(*c, ventana.get());
    barra.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(barra.chipDe(QStringLiteral("todos")));
    EXPECT_TRUE(barra.chipDe(QStringLiteral("todos"))->objectName().isEmpty());
    ASSERT_TRUE(barra.findChild<QPushButton*>(QStringLiteral("filtro-chip-no_leidos")));
    ASSERT_TRUE(barra.findChild<QPushButton*>(QStringLiteral("filtro-chip-grupos")));
    EXPECT_TRUE(barra.findChild<QPushButton*>(QStringLiteral("filtros-menu")));
    barra.findChild<QPushButton*>(QStringLiteral("filtro-chip-grupos"))->click();
    EXPECT_EQ(c->chatFilter(), QStringLiteral("grupos"));
    EXPECT_TRUE(barra.chipDe(QStringLiteral("grupos"))->isChecked());
    // Taking the active entry off the bar falls back to "Todos".
    runTask(barra.sacarDeLaBarra(QStringLiteral("grupos")));
    QCoreApplication::processEvents();
    EXPECT_EQ(barra.findChild<QPushButton*>(QStringLiteral("filtro-chip-grupos")), nullptr);
    EXPECT_EQ(c->chatFilter(), QStringLiteral("todos"));
    EXPECT_TRUE(barra.chipDe(QStringLiteral("todos"))->isChecked());
    // An own filter's chip carries its id and its name.
    runTask(c->crearFiltroDeChats(QStringLiteral("Equipo"), {QStringLiteral("u1")}));
    QCoreApplication::processEvents();
    const QString id = c->clavesDeLaBarra().last().mid(7);
    auto* propio = barra.findChild<QPushButton*>(QStringLiteral("filtro-chip-") + id);
    ASSERT_TRUE(propio);
    EXPECT_EQ(propio->text(), QStringLiteral("Equipo"));
}

// The chosen chip shows whole at the list's usual width, also once the bar narrows after
// the choice (a custom filter's chip comes last and sat beyond the edge).
TEST_F(ConDemo, ElChipElegidoQuedaALaVista) {
    for (const char* nombre : {"Equipo de obra", "Proveedores"})
        runTask(c->crearFiltroDeChats(QString::fromUtf8(nombre), {QStringLiteral("u1")}));
    BarraDeFiltrosDeChats barra(*c, ventana.get());
    barra.resize(340, 48);
    barra.show();
    const QString clave = c->clavesDeLaBarra().last();
    c->setChatFilter(clave);
    barra.actualizar();
    auto* area = barra.findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    const auto aLaVista = [&] {
        QPushButton* chip = barra.chipDe(clave);
        if (!chip) return false;
        const QRect enVista(chip->mapTo(area->viewport(), QPoint(0, 0)), chip->size());
        return area->viewport()->rect().contains(enVista);
    };
    for (int ancho : {340, 260, 420}) {
        barra.resize(ancho, 48);
        EXPECT_TRUE(waitUntil(aLaVista, 1000)) << ancho;
    }
}

// The bar's menu and a chip's menu are the program's menu, with their icons from the icon set
// (no text symbol before a label) and the design's entries: the menu button's two, a built-in
// chip's "Sacar de la barra" and an own filter's edit and delete, each ending in the order.
TEST_F(ConDemo, LosMenusDeLaBarraLlevanSusIconos) {
    runTask(c->crearFiltroDeChats(QStringLiteral("Equipo"), {QStringLiteral("u1")}));
    ventana->resize(360, 600);
    BarraDeFiltrosDeChats barra(*c, ventana.get());
    barra.resize(360, 44);
    barra.show();
    QCoreApplication::processEvents();
    const QString propio = c->clavesDeLaBarra().last();
    auto* boton = barra.findChild<QPushButton*>(QStringLiteral("filtros-menu"));
    ASSERT_TRUE(boton);
    EXPECT_TRUE(boton->text().isEmpty());
    EXPECT_EQ(nombreDeIcono(boton->icon()), std::optional<NombreDeIcono>(NombreDeIcono("tune")));
    struct Entrada {
        const char* valor;
        const char* texto;
        NombreDeIcono icono;
    };
    struct Caso {
        const char* nombre;
        std::function<void()> abrir;
        std::vector<Entrada> entradas;
    };
    auto clicDerecho = [&](const QString& clave) {
        return [&barra, clave] { QTest::mouseClick(barra.chipDe(clave), Qt::RightButton); };
    };
    const Caso casos[] = {
        {"the bar's button",
         [boton] { boton->click(); },
         {{"nuevo", "Nuevo filtro", "add"}, {"ordenar", "Ordenar y borrar filtros", "swap_vert"}}},
        {"a built-in chip",
         clicDerecho(QStringLiteral("grupos")),
         {{"sacar", "Sacar de la barra", "remove_circle_outline"}, {"ordenar", "Ordenar filtros", "swap_horiz"}}},
        {"an own filter's chip",
         clicDerecho(propio),
         {{"editar", "Editar filtro", "edit"},
          {"borrar", "Borrar filtro", "delete"},
          {"ordenar", "Ordenar filtros", "swap_horiz"}}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        k.abrir();
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (QMenu* m : barra.findChildren<QMenu*>())
                    if (m->isVisible()) menu = m;
                return menu != nullptr;
            },
            1000));
        EXPECT_TRUE(esMenuDelPrograma(menu));
        ASSERT_EQ(menu->actions().size(), qsizetype(k.entradas.size()));
        for (size_t i = 0; i < k.entradas.size(); ++i) {
            QAction* a = menu->actions()[qsizetype(i)];
            EXPECT_EQ(a->data().toString(), QString::fromLatin1(k.entradas[i].valor));
            EXPECT_EQ(a->text(), QString::fromUtf8(k.entradas[i].texto));
            EXPECT_EQ(nombreDeIcono(a->icon()), std::optional<NombreDeIcono>(k.entradas[i].icono))
                << k.entradas[i].valor;
        }
        menu->close();
        QCoreApplication::processEvents();
    }
}

// A theme change reaches every widget from a list that Qt walks: the chips stay the same
// widgets through it (deleting one under that walk crashed the program) and take its colours.
TEST_F(ConDemo, LosChipsPasanDeTemaSinRehacerse) {
    BarraDeFiltrosDeChats barra(*c, ventana.get());
    barra.show();
    QCoreApplication::processEvents();
    QPointer<QPushButton> todos = barra.chipDe(QStringLiteral("todos"));
    QPointer<QPushButton> grupos = barra.findChild<QPushButton*>(QStringLiteral("filtro-chip-grupos"));
    ASSERT_TRUE(todos && grupos);
    for (const AppTheme& tema : {AppTheme::dark(), AppTheme::altoContraste(), AppTheme::light()}) {
        tema.aplicar(*qApp);
        ASSERT_TRUE(todos && grupos);
        EXPECT_TRUE(todos->styleSheet().contains(tema.colors().acento.name())) << todos->styleSheet().toStdString();
        EXPECT_TRUE(grupos->styleSheet().contains(tema.colors().textoSecundario.name()));
    }
}

}  // namespace
}  // namespace tolvan::test
