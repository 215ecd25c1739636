// My availability options: the status editor's checks and colour rules, the editor over a
// controller with fake sections (what it sends, what it refuses, how it follows a write), and
// the "Mi estado" picker's edit, delete and create actions.

#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/selectores/color_wheel.h"
#include "features/workspace/presentation/views/editor_de_estado.h"
#include "features/workspace/presentation/views/selector_de_disponibilidad.h"
#include "features/workspace/presentation/widgets/secciones/detalle_adaptativo.h"
#include "support/run_task.h"
#include "secciones_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace tolvan::test {
namespace {

// Builds the option through fromJson, the model's own parser; without the last argument it is a
// built-in one, not mine.
AvailabilityOption opcion(const char* id, const char* nombre, const char* color, bool propia = false) {
    return AvailabilityOption::fromJson(Json{{"id", id}, {"name", nombre}, {"color", color}, {"custom", propia}});
}

// Two built-in options and one of my own. Tests take the own one by its position, kOpciones[2],
// and by its id "c1", so order and ids must stay as they are.
const std::vector<AvailabilityOption> kOpciones = {opcion("available", "Disponible", "#43A047"),
                                                   opcion("busy", "Ocupado", "#E53935"),
                                                   opcion("c1", "Concentrado", "#123456", true)};

// The second column is the id of the option being edited, which the duplicate check leaves out.
// With "c1", the name "concentrado  " matches just itself and passes, while "Ocupado" still
// collides with "busy". Without an id, "Concentrado" is refused too.
TEST(ReglasDelEditorDeEstado, ElNombreSeRevisaRecortadoYSinMayusculas) {
    struct Caso {
        const char* nombre;
        std::optional<const char*> editada;
        std::optional<const char*> error;
    } const casos[] = {
        {"", std::nullopt, "Escribí un nombre."},
        {"    ", std::nullopt, "Escribí un nombre."},
        {"disponible ", std::nullopt, "Ese nombre ya existe."},
        {"  OCUPADO", std::nullopt, "Ese nombre ya existe."},
        {"Concentrado", std::nullopt, "Ese nombre ya existe."},
        {"Concentrado", "c1", std::nullopt},
        {"concentrado  ", "c1", std::nullopt},
        {"Ocupado", "c1", "Ese nombre ya existe."},
        {"Almuerzo", std::nullopt, std::nullopt},
    };
    for (const Caso& c : casos) {
        std::optional<QString> editada;
        if (c.editada) editada = QString::fromLatin1(*c.editada);
        const std::optional<QString> error = errorDeNombreDeEstado(QString::fromUtf8(c.nombre), kOpciones, editada);
        // This must be an ASSERT: the texts are dereferenced next, and that needs both optionals
        // to be filled together.
        ASSERT_EQ(error.has_value(), c.error.has_value()) << c.nombre;
        if (error) {
            EXPECT_EQ(*error, QString::fromUtf8(*c.error)) << c.nombre;
        }
    }
}

// The message check and the colour parser are separate functions, and each case holds them to the
// same verdict. Outer spaces and lower case are accepted; a missing "#", five digits or seven
// digits are not.
TEST(ReglasDelEditorDeEstado, ElCodigoTecleadoMueveElColorSoloSiEsValido) {
    const ColorHsv actual{200, 0.6, 0.7};
    struct Caso {
        const char* texto;
        bool valido;
    } const casos[] = {
        {"#53f745", true}, {" #53F745 ", true}, {"53F745", false}, {"#53F74", false}, {"#53F7450", false}};
    for (const Caso& c : casos) {
        const QString texto = QString::fromLatin1(c.texto);
        EXPECT_EQ(!errorDeCodigoDeEstado(texto).has_value(), c.valido) << c.texto;
        const std::optional<ColorHsv> color = colorDeCodigoTecleado(texto, actual);
        ASSERT_EQ(color.has_value(), c.valido) << c.texto;
        if (color) {
            EXPECT_EQ(colorToHex(color->color()), QStringLiteral("#53F745")) << c.texto;
        }
    }
    EXPECT_EQ(*errorDeCodigoDeEstado(QStringLiteral("53F745")), QStringLiteral("Usá el formato #RRGGBB."));
    // A grey keeps the hue the wheel had; its value is the grey's.
    const ColorHsv gris = *colorDeCodigoTecleado(QStringLiteral("#808080"), actual);
    // A grey has no hue of its own, so the 200 can come from nowhere but the colour passed in as
    // the current one.
    EXPECT_DOUBLE_EQ(gris.h, 200);
    EXPECT_DOUBLE_EQ(gris.s, 0);
    // 0x80 is 128, and 128 / 255 is about 0.502; the tolerance leaves room for rounding inside the
    // colour conversion.
    EXPECT_NEAR(gris.v, 0x80 / 255.0, 1e-3);
}

TEST(ReglasDelEditorDeEstado, ColorDePartidaBrilloYTextoDeLaMuestra) {
    // This accent has hue 200, saturation 0.75 and a value of about 0.5, so the expected value of
    // 1 below shows that brightness is raised and not copied from the accent.
    const QColor acento(0x20, 0x60, 0x80);
    const ColorHsv deAcento = ColorHsv::de(acento);
    // No option at all and an option whose colour cannot be read, "azul", must both start from the
    // accent.
    for (const std::optional<AvailabilityOption>& o :
         {std::optional<AvailabilityOption>(), std::optional(opcion("x", "Raro", "azul", true))}) {
        const ColorHsv inicial = colorInicialDeEstado(o, acento);
        EXPECT_NEAR(inicial.h, deAcento.h, 1e-6);
        EXPECT_NEAR(inicial.s, deAcento.s, 1e-6);
        EXPECT_DOUBLE_EQ(inicial.v, 1);
    }
    // A readable colour is kept whole, its low brightness included: the 0x56 of blue gives a value
    // of about 0.34, and it is not raised to 1.
    EXPECT_EQ(colorToHex(colorInicialDeEstado(kOpciones[2], acento).color()), QStringLiteral("#123456"));

    // Black has value 0 and is lifted to the minimum, while 0.55 lies above it and passes
    // unchanged.
    EXPECT_DOUBLE_EQ(brilloDeEstado({0, 0, 0}), kBrilloMinimo);
    EXPECT_DOUBLE_EQ(brilloDeEstado({0, 0, 0.55}), 0.55);

    // The sample text trims the name first, so two spaces count as no name and " Almuerzo " loses
    // its padding.
    const ColorHsv verde = *colorDeCodigoTecleado(QStringLiteral("#53F745"), {});
    EXPECT_EQ(textoDeMuestraDeEstado(QStringLiteral("Ana"), QStringLiteral("  "), verde),
              QStringLiteral("Así se va a ver: Ana, estado sin nombre, color #53F745"));
    EXPECT_EQ(textoDeMuestraDeEstado(QStringLiteral("Ana"), QStringLiteral(" Almuerzo "), verde),
              QStringLiteral("Así se va a ver: Ana, Almuerzo, color #53F745"));
}

// The limit itself belongs to the page: 900 is still a page and 901 is the first width that gives
// a dialog.
TEST(DetalleAdaptativo, DialogoSoloPorEncimaDe900) {
    EXPECT_EQ(formaDeDetalle(600), CapaModal::Forma::pagina);
    EXPECT_EQ(formaDeDetalle(900), CapaModal::Forma::pagina);
    EXPECT_EQ(formaDeDetalle(901), CapaModal::Forma::dialogo);
}

// A controller over fake sections holding my three options, and a window to open things in.
class Estados : public ::testing::Test {
protected:
    // The fakes are filled before the refresh, because that is when the controller reads the
    // options and the people. The person "yo" is flagged as me, and the sample in the editor shows
    // that name.
    void SetUp() override {
        secciones.opciones = kOpciones;
        secciones.gente = {persona("yo", true)};
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, nullptr, clock);
        runTask(controller->refresh());
    }
    // The window goes first: the editor and picker inside it were opened with a reference to the
    // controller, which must not be disposed under them.
    void TearDown() override {
        ventana.reset();
        controller->dispose();
    }
    // The window has to be shown, since isVisible is false for a child of a hidden window and the
    // lookups here rely on it. A second call replaces the earlier window.
    void abrirVentana(int ancho, int alto = 800) {
        ventana = std::make_unique<QWidget>();
        ventana->resize(ancho, alto);
        ventana->show();
    }
    // The shown one of that key (a closed layer lingers until the loop deletes it).
    template <typename T = QWidget>
    T* hijo(const QString& clave) const {
        if (!ventana) return nullptr;
        const QList<T*> todos = ventana->findChildren<T*>(clave);
        for (T* w : todos)
            if (w->isVisible()) return w;
        // Falls back to a hidden match, so a non-null result does not mean that the widget is on
        // screen; callers that care must also ask isVisible.
        return todos.isEmpty() ? nullptr : todos.front();
    }
    _CreateStatus* editor() const { return hijo<_CreateStatus>(QStringLiteral("estado-editor")); }
    // The second test is needed because the lookup may hand back an editor that is already closed.
    bool editorAbierto() const { return editor() && editor()->isVisible(); }
    // Needs a window: unlike hijo, it does not check for one, so abrirVentana must come first.
    SelectorDeDisponibilidad* selector() const { return ventana->findChild<SelectorDeDisponibilidad*>(); }
    // Opens the editor (a new option without `option`) and waits for it.
    void abrirEditor(std::optional<AvailabilityOption> option = std::nullopt) {
        // The task is kept in a member, so it outlives this helper, and it is not awaited here
        // because the test itself has to type and press buttons while the editor is open.
        editorTarea_ = std::make_unique<QCoro::Task<void>>(abrirEditorDeEstado(ventana.get(), *controller, option));
        ASSERT_TRUE(waitUntil([&] { return editorAbierto(); }, 2000));
    }
    // Replaces the whole content by key events. A text of spaces stays as typed, which is how the
    // tests reach the blank-name check.
    void escribir(const char* clave, const QString& texto) {
        auto* campo = hijo<QLineEdit>(QString::fromLatin1(clave));
        ASSERT_TRUE(campo);
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, texto);
    }
    // Clicks and returns without waiting for the write; each test then waits for the outcome it
    // expects, the editor closing or a message.
    void guardar() { hijo<QPushButton>(QStringLiteral("estado-guardar"))->click(); }
    // Gives an empty string when the label is missing or hidden as well as when it has no text, so
    // a non-empty result means a message that is showing.
    QString textoVisible(const char* clave) const {
        auto* l = hijo<QLabel>(QString::fromLatin1(clave));
        return l && l->isVisibleTo(ventana.get()) ? l->text() : QString();
    }

    ManualClock clock;
    // The fakes and the clock are declared before the controller that is built over them, so they
    // are destroyed after it.
    SeccionesFalsas secciones;
    EnlaceFalso enlace;
    std::unique_ptr<MobileWorkspaceController> controller;
    std::unique_ptr<QWidget> ventana;
    std::unique_ptr<QCoro::Task<void>> editorTarea_;
};

// The typed code is lower case: the field must leave it alone, while the wheel's colour, the
// sample and the request carry "#53F745".
TEST_F(Estados, UnCodigoTecleadoMueveLaRuedaYElEstadoSeEnviaEnMayusculas) {
    abrirVentana(1000);
    abrirEditor();
    // Wide: a 480-wide dialog, 0.86 of the window high.
    CapaModal* capa = CapaModal::de(editor());
    ASSERT_TRUE(capa);
    EXPECT_EQ(capa->opciones().forma, CapaModal::Forma::dialogo);
    EXPECT_EQ(capa->tarjeta()->width(), 480);
    // Placed again once its content is laid out.
    EXPECT_TRUE(waitUntil([&] { return std::abs(capa->tarjeta()->height() - 0.86 * 800) <= 2; }, 2000))
        << capa->tarjeta()->height();
    EXPECT_EQ(hijo<QLabel>(QStringLiteral("estado-editor-titulo"))->text(), QStringLiteral("Crear estado"));
    EXPECT_EQ(hijo<QPushButton>(QStringLiteral("estado-guardar"))->text(), QStringLiteral("Guardar estado"));

    escribir("estado-nombre", QStringLiteral("Almuerzo"));
    escribir("estado-codigo", QStringLiteral("#53f745"));
    auto* rueda = hijo<ColorWheel>(QStringLiteral("estado-ruleta"));
    ASSERT_TRUE(rueda);
    EXPECT_EQ(colorToHex(rueda->value().color()), QStringLiteral("#53F745"));
    // The field keeps what was typed.
    EXPECT_EQ(hijo<QLineEdit>(QStringLiteral("estado-codigo"))->text(), QStringLiteral("#53f745"));
    // "yo" is the name of the person flagged as me in SetUp, so the sample is built from the
    // controller's people and the typed name.
    EXPECT_EQ(hijo<QWidget>(QStringLiteral("estado-muestra"))->accessibleName(),
              QStringLiteral("Así se va a ver: yo, Almuerzo, color #53F745"));

    guardar();
    ASSERT_TRUE(waitUntil([&] { return !editorAbierto(); }, 3000));
    // Comparing the whole filtered list, and not just searching it, also proves that one save sent
    // one create and no update.
    EXPECT_EQ(secciones.guion.log.filter(QStringLiteral("Availability")),
              QStringList{QStringLiteral("createAvailability Almuerzo #53F745")});
}

TEST_F(Estados, EnUnaVentanaAnchaElEditorCabeEnSuCajaYGuardarSeVeSinDesplazar) {
    struct Caso {
        int alto;
        bool conErrores;  // the three texts a save can bring: both fields' checks and the controller's
        bool todoALaVista;
    } const casos[] = {{820, false, true}, {820, true, false}, {768, false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.alto) + (c.conErrores ? " con errores" : ""));
        abrirVentana(1366, c.alto);
        abrirEditor();
        CapaModal* capa = CapaModal::de(editor());
        ASSERT_TRUE(capa);
        // The dialog takes 0.86 of the height, so 820 gives about 705 and 768 about 660. The card
        // is placed again after its content is laid out, and measuring before that would give
        // wrong positions.
        ASSERT_TRUE(waitUntil([&] { return std::abs(capa->tarjeta()->height() - 0.86 * c.alto) <= 2; }, 2000));
        if (c.conErrores) {
            // Queues a failure for the next create, with status 500 and without holding the call,
            // to bring up the controller's own message.
            secciones.guion.siguiente("createAvailability", false, 500);
            escribir("estado-nombre", QStringLiteral("Almuerzo"));
            guardar();
            ASSERT_TRUE(waitUntil([&] { return !textoVisible("estado-editor-error").isEmpty(); }, 2000));
            // The order matters: the failed save needed valid fields to be sent at all. Now both
            // fields are made bad, so their two messages join the one that the controller left.
            escribir("estado-nombre", QStringLiteral("  "));
            escribir("estado-codigo", QStringLiteral("53F745"));
            guardar();
            QApplication::processEvents();
            ASSERT_FALSE(textoVisible("estado-nombre-error").isEmpty());
            ASSERT_FALSE(textoVisible("estado-codigo-error").isEmpty());
        }
        // Lets the layout settle with the messages in place before positions are read.
        QApplication::processEvents();
        // Nothing clips the button: no scroll area's edge, no edge of the dialog.
        auto* boton = hijo<QPushButton>(QStringLiteral("estado-guardar"));
        ASSERT_TRUE(boton);
        // visibleRegion leaves out what ancestors cut off, so it equals the button's full
        // rectangle just when no part is clipped.
        EXPECT_EQ(boton->visibleRegion().boundingRect(), boton->rect());
        // The button sits deeper in the widget tree, so its rectangle is mapped to the card's
        // coordinates before the two are compared.
        const QRect enTarjeta(boton->mapTo(capa->tarjeta(), QPoint()), boton->size());
        EXPECT_TRUE(capa->tarjeta()->rect().contains(enTarjeta)) << enTarjeta.bottom();
        if (c.todoALaVista) {
            // The whole page shows: there is nothing to scroll to.
            auto* desplazable = hijo<QScrollArea>(QStringLiteral("estado-editor-desplazable"));
            ASSERT_TRUE(desplazable);
            // A scroll bar that starts at 0 and has a maximum of 0 has no range, which means that
            // the content fits in the viewport.
            EXPECT_EQ(desplazable->verticalScrollBar()->maximum(), 0);
            // The wheel's width is fixed here too, so the page cannot pass by fitting a smaller
            // wheel.
            EXPECT_EQ(hijo<ColorWheel>(QStringLiteral("estado-ruleta"))->width(), 232);
        }
        // Each case gets a new window and editor, so messages from one case cannot take up room in
        // the next.
        ventana.reset();
        QApplication::processEvents();
    }
}

// Both fields are checked on every save: a bad name does not hide the message about the code. The
// second attempt fails the name for another reason, so its message must be replaced and not kept
// from the first.
TEST_F(Estados, UnaEntradaMalaNoEnviaNadaYLoDiceBajoCadaCampo) {
    abrirVentana(1000);
    abrirEditor();
    escribir("estado-nombre", QStringLiteral("   "));
    escribir("estado-codigo", QStringLiteral("53F745"));
    guardar();
    QApplication::processEvents();
    EXPECT_EQ(textoVisible("estado-nombre-error"), QStringLiteral("Escribí un nombre."));
    EXPECT_EQ(textoVisible("estado-codigo-error"), QStringLiteral("Usá el formato #RRGGBB."));
    escribir("estado-nombre", QStringLiteral("disponible "));
    escribir("estado-codigo", QStringLiteral("#53F74"));
    guardar();
    QApplication::processEvents();
    EXPECT_EQ(textoVisible("estado-nombre-error"), QStringLiteral("Ese nombre ya existe."));
    EXPECT_EQ(textoVisible("estado-codigo-error"), QStringLiteral("Usá el formato #RRGGBB."));
    EXPECT_TRUE(editorAbierto());
    // Both saves were stopped by the checks, so the fake must have seen no create at all.
    EXPECT_EQ(secciones.guion.veces("createAvailability"), 0);

    // A 33rd character cannot be typed.
    escribir("estado-nombre", QString(40, u'a'));
    EXPECT_EQ(hijo<QLineEdit>(QStringLiteral("estado-nombre"))->text().size(), kLargoDeNombreDeEstado);
}

TEST_F(Estados, MientrasGuardaEsperaYUnFalloDejaElTextoDelController) {
    abrirVentana(1000);
    abrirEditor();
    escribir("estado-nombre", QStringLiteral("Almuerzo"));
    // The true holds the call open until terminar, so the busy state can be observed; the 500
    // makes it fail once it is released.
    auto puerta = secciones.guion.siguiente("createAvailability", true, 500);
    guardar();
    auto* boton = hijo<QPushButton>(QStringLiteral("estado-guardar"));
    ASSERT_TRUE(waitUntil([&] { return boton->text() == QStringLiteral("Guardando…"); }, 2000));
    // The button is off while the write is pending, which keeps a second click from sending
    // another create.
    EXPECT_FALSE(boton->isEnabled());
    puerta->terminar();
    // The button coming back is the sign that the failure has been handled, so the message is read
    // after this wait.
    ASSERT_TRUE(waitUntil([&] { return boton->isEnabled(); }, 2000));
    EXPECT_EQ(textoVisible("estado-editor-error"),
              QStringLiteral("No se pudo guardar el cambio. Tu información anterior se conserva."));
    EXPECT_EQ(boton->text(), QStringLiteral("Guardar estado"));
    EXPECT_TRUE(editorAbierto());
    // The failed option must not stay in the list, so the count is still that of the three
    // starting options.
    EXPECT_EQ(controller->options().size(), kOpciones.size());
}

TEST_F(Estados, UnGrisConservaElTonoYElBrilloNoBajaDeUnDecimo) {
    abrirVentana(1000);
    abrirEditor();
    // Starting from a blue gives the wheel a definite hue to keep, and the click must also write
    // the new colour into the code field.
    hijo<QAbstractButton>(QStringLiteral("estado-color-2"))->click();  // the theme's blue
    auto* rueda = hijo<ColorWheel>(QStringLiteral("estado-ruleta"));
    const double tono = rueda->value().h;
    EXPECT_EQ(hijo<QLineEdit>(QStringLiteral("estado-codigo"))->text(), colorToHex(rueda->value().color()));
    escribir("estado-codigo", QStringLiteral("#808080"));
    // The hue is compared with the one read before the grey was typed: a grey carries none, so the
    // earlier one has to survive.
    EXPECT_DOUBLE_EQ(rueda->value().h, tono);
    auto* brillo = hijo<QSlider>(QStringLiteral("estado-brillo"));
    // The slider counts in per cent: 128 / 255 is about 0.502, shown as 50.
    EXPECT_EQ(brillo->value(), 50);
    EXPECT_EQ(brillo->accessibleDescription(), QStringLiteral("Brillo 50 por ciento"));
    escribir("estado-codigo", QStringLiteral("#000000"));
    // Black would put the slider at 0, but brightness is held at a floor of one tenth, so it stops
    // at 10.
    EXPECT_EQ(brillo->value(), 10);
    // Moving the slider keeps hue and saturation and rewrites the code.
    escribir("estado-codigo", QStringLiteral("#FF0000"));
    // Pure red at 40 per cent: 0.4 × 255 is 102, or 0x66, while green and blue stay 0, which gives
    // "#660000".
    brillo->setValue(40);
    EXPECT_EQ(hijo<QLineEdit>(QStringLiteral("estado-codigo"))->text(), QStringLiteral("#660000"));
}

TEST_F(Estados, EditarUnEstadoPropioLoEnviaConSuIdYPuedeConservarSuNombre) {
    abrirVentana(900);
    abrirEditor(kOpciones[2]);
    // At 900 the editor is a page.
    EXPECT_EQ(CapaModal::de(editor())->opciones().forma, CapaModal::Forma::pagina);
    EXPECT_EQ(hijo<QLabel>(QStringLiteral("estado-editor-titulo"))->text(), QStringLiteral("Editar estado"));
    EXPECT_EQ(hijo<QLineEdit>(QStringLiteral("estado-nombre"))->text(), QStringLiteral("Concentrado"));
    EXPECT_EQ(hijo<QLineEdit>(QStringLiteral("estado-codigo"))->text(), QStringLiteral("#123456"));
    EXPECT_EQ(hijo<QPushButton>(QStringLiteral("estado-guardar"))->text(), QStringLiteral("Guardar cambios"));
    // Saved with nothing changed: the name equals the option's own, and the duplicate check must
    // let it through because it belongs to the id being edited.
    guardar();
    ASSERT_TRUE(waitUntil([&] { return !editorAbierto(); }, 3000));
    EXPECT_TRUE(secciones.guion.log.contains(QStringLiteral("updateAvailability c1 Concentrado #123456")));
}

TEST_F(Estados, SinMiEntradaLaMuestraUsaVos) {
    // This person is not flagged as me, so the controller finds no entry of mine after the refresh
    // and the sample falls back to "Vos".
    secciones.gente = {persona("ana")};
    runTask(controller->refresh());
    abrirVentana(1000);
    abrirEditor();
    // Just the start of the text is compared, since the starting colour of a new option comes from
    // the accent and is not fixed by this test.
    EXPECT_TRUE(hijo<QWidget>(QStringLiteral("estado-muestra"))
                    ->accessibleName()
                    .startsWith(QStringLiteral("Así se va a ver: Vos, estado sin nombre, color #")));
}

// Adds the picker to the same controller, fakes and window, so the inherited helpers also reach
// the editor and the dialogs that the picker opens.
class SelectorDeEstados : public Estados {
protected:
    void abrirSelector(int ancho) {
        abrirVentana(ancho);
        // Kept in a member for the same reason as the editor's task: the picker stays open while
        // the test clicks in it.
        selectorTarea_ = std::make_unique<QCoro::Task<void>>(_chooseStatus(ventana.get(), *controller));
        ASSERT_TRUE(waitUntil([&] { return selector() != nullptr; }, 2000));
    }
    // Searches inside the picker alone, so a button of the same name elsewhere in the window does
    // not count. Null means that the picker has no such button, or that there is no picker.
    QAbstractButton* boton(const QString& clave) const {
        return selector() ? selector()->findChild<QAbstractButton*>(clave) : nullptr;
    }
    std::unique_ptr<QCoro::Task<void>> selectorTarea_;
};

TEST_F(SelectorDeEstados, SoloLosPropiosSeEditanYSeBorranYNadaMientrasGuarda) {
    abrirSelector(1000);
    for (const char* id : {"available", "busy"}) {
        EXPECT_TRUE(boton(QStringLiteral("estado-") + QLatin1String(id))) << id;
        // The built-in options must lack these buttons altogether; a disabled one would fail here.
        EXPECT_FALSE(boton(QStringLiteral("estado-editar-") + QLatin1String(id))) << id;
        EXPECT_FALSE(boton(QStringLiteral("estado-borrar-") + QLatin1String(id))) << id;
    }
    ASSERT_TRUE(boton(QStringLiteral("estado-editar-c1")));
    ASSERT_TRUE(boton(QStringLiteral("estado-borrar-c1")));
    ASSERT_TRUE(boton(QStringLiteral("estado-crear")));
    EXPECT_EQ(boton(QStringLiteral("estado-crear"))->accessibleName(), QStringLiteral("Crear estado personalizado"));

    // Holding the selection keeps the controller in its saving state long enough to look at the
    // buttons.
    auto puerta = secciones.guion.siguiente("selectAvailability", true);
    boton(QStringLiteral("estado-available"))->click();
    ASSERT_TRUE(waitUntil([&] { return controller->saving(); }, 2000));
    // Gives the picker a turn of the event loop to follow the controller before its buttons are
    // read.
    QApplication::processEvents();
    for (const char* clave : {"estado-editar-c1", "estado-borrar-c1", "estado-crear", "estado-busy"})
        EXPECT_FALSE(boton(QString::fromLatin1(clave))->isEnabled()) << clave;
    puerta->terminar();
    // The held call is let through and finished, so no write is still pending when the fixture is
    // torn down.
    ASSERT_TRUE(waitUntil([&] { return !controller->saving(); }, 2000));
}

TEST_F(SelectorDeEstados, CrearYEditarAbrenElEditorEncimaDelSelector) {
    abrirSelector(1000);
    boton(QStringLiteral("estado-crear"))->click();
    ASSERT_TRUE(waitUntil([&] { return editorAbierto(); }, 2000));
    EXPECT_EQ(hijo<QLabel>(QStringLiteral("estado-editor-titulo"))->text(), QStringLiteral("Crear estado"));
    EXPECT_TRUE(selector()->isVisible());
    // Closing the editor without saving must lead back to the picker, which is still there to
    // start the edit below.
    hijo<QAbstractButton>(QStringLiteral("estado-editor-cerrar"))->click();
    ASSERT_TRUE(waitUntil([&] { return !editorAbierto(); }, 2000));
    ASSERT_TRUE(selector() && selector()->isVisible());

    boton(QStringLiteral("estado-editar-c1"))->click();
    ASSERT_TRUE(waitUntil([&] { return editorAbierto(); }, 2000));
    EXPECT_EQ(hijo<QLineEdit>(QStringLiteral("estado-nombre"))->text(), QStringLiteral("Concentrado"));
}

// Cancel comes first because it leaves the option in place, so the confirm case can press the same
// delete button again.
TEST_F(SelectorDeEstados, BorrarPreguntaYSoloBorraAlConfirmar) {
    abrirSelector(1000);
    struct Caso {
        const char* respuesta;
        int borrados;
    } const casos[] = {{"confirmar-cancelar", 0}, {"estado-borrar-confirmar", 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta);
        ASSERT_TRUE(boton(QStringLiteral("estado-borrar-c1")));
        boton(QStringLiteral("estado-borrar-c1"))->click();
        // Filled inside the wait below, so the button that is clicked later is the one that the
        // wait found.
        QAbstractButton* respuesta = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] { return (respuesta = hijo<QAbstractButton>(QString::fromLatin1(c.respuesta))) != nullptr; }, 2000));
        // The title is looked for by its text among all labels in the window, and it must name the
        // option about to be deleted.
        bool conTitulo = false;
        for (const QLabel* l : ventana->findChildren<QLabel*>())
            conTitulo = conTitulo || l->text() == QStringLiteral("¿Borrar el estado «Concentrado»?");
        EXPECT_TRUE(conTitulo);
        respuesta->click();
        // The count runs across both cases: exactly 1 after confirming also shows that the cancel
        // before it sent nothing.
        ASSERT_TRUE(waitUntil([&] { return secciones.guion.veces("deleteAvailability") == c.borrados; }, 2000));
        // The question must be gone before the next round, or its leftover buttons could be taken
        // for those of the new one.
        ASSERT_TRUE(waitUntil(
            [&] {
                auto* b = hijo<QAbstractButton>(QStringLiteral("estado-borrar-confirmar"));
                return !b || !b->isVisible();
            },
            2000));
    }
    EXPECT_TRUE(secciones.guion.log.contains(QStringLiteral("deleteAvailability c1")));
}

}  // namespace
}  // namespace tolvan::test
