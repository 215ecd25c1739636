#pragma once

// The main screen's left column: on windows that are not wide, the bar above it (the
// screen's or a panel's title with its back button, my status and the menu); the left
// sidebar (the chat list and the panels that take its place) or the narrow home's sections
// in its body; the floating new-chat button over the list and the bottom navigation. It owns
// these widgets and keeps them up to date from the navigation and the screen's state; the
// screen places the column and answers the sidebar's requests; what the column asks of the
// rest of the screen leaves as signals.

#include "features/workspace/presentation/views/reglas_de_paneles.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace tolvan {

class BotonDeMiEstado;
class EstadoDePantallaPrincipal;
class LeftSidebar;
class ListaDeChatsView;
class MobileHomeNavigation;
class MobileWorkspaceController;
class MobileWorkspaceHome;
class ModeloDeListaDeChats;
class NavegacionDePantalla;
class WorkspaceController;

// What the column asks of the screen around it.
class AnfitrionDeLaColumna {
public:
    // The layout in use after the last build of the screen.
    virtual Disposicion disposicionEnUso() const = 0;
    // The sections controller, made on first use (my status, the teams flag).
    virtual MobileWorkspaceController& mobile() = 0;

protected:
    ~AnfitrionDeLaColumna() = default;
};

class ColumnaDeLaLista final : public QObject {
    Q_OBJECT

public:
    // The column's widgets are children of the screen, made at once (so in Tab order here).
    ColumnaDeLaLista(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                     NavegacionDePantalla& navegacion, AnfitrionDeLaColumna& anfitrion, QWidget& pantalla);

    // The column as the screen places it.
    QWidget* columna() const { return columna_; }
    LeftSidebar& sidebar() const { return *sidebar_; }
    // The chat list's search field.
    QLineEdit* buscarChat() const { return buscarChat_; }
    MobileWorkspaceHome& inicioDeSeccion() const { return *inicioDeSeccion_; }
    MobileHomeNavigation& navegacionInferior() const { return *navegacionInferior_; }

    // The body shows the sidebar (in its wide or narrow form), or the narrow home's sections.
    void mostrarSidebar(bool ancha);
    void mostrarInicioDeSeccion();
    // The bar above the sidebar on windows that are not wide, titled for the home or, in the
    // chats section, for the panel in the list's place; and the wide layout without it.
    void actualizarBarra(const QString& tituloDeInicio);
    void quitarBarras();
    // My status and the floating new-chat button, for the section and the panel shown.
    void actualizarAccionesDeInicio();
    // Keeps the floating button in the list's lower right corner (the column was resized).
    void colocarBotonFlotante();
    // The open chat's row shows as chosen; with the chat closed no row does, and the list's
    // current row stays where it was.
    void marcarChatAbierto();
    // Gives the keyboard to the chat list on the row of `chatId` (none chosen); false when
    // that chat has no row there (then the list's search field takes it when it shows).
    bool enfocarFilaDe(const QString& chatId);
    // Gives the keyboard to the chat list on its current row; false when it has none or does
    // not show.
    bool enfocarFilaActual();
    // Gives the keyboard to the list's new-chat button (the floating "+", or the wide sidebar's
    // own), or to the list's search field while neither shows; false when none shows.
    bool enfocarNuevoChat();
    void setNoLeidos(int n);
    // The bottom navigation's third label follows the organisation's teams from its first
    // showing on.
    void seguirEquiposEnLaBarra();
    // The chat list's model stops following the controller (before the controller goes).
    void soltarModelo();

Q_SIGNALS:
    // The floating new-chat button was pressed.
    void nuevoChatPedido();
    // Rows of the chat list came in or changed.
    void filasCambiadas();
    // The bar's back arrow was pressed: the home panel in the list's place is left.
    void panelDeInicioCerrado();

protected:
    // Text typed on the chat list goes to its search field; Down in that field goes to the
    // list's first row.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void construirAccionesDeInicio(QHBoxLayout* cabecera);
    // A removed row that held the list's current row leaves it on the row taking its place.
    void seguirFilasQuitadas();
    // A printable key typed on the chat list: the search field takes the keyboard and the
    // text, so that the rest of what is typed lands there too; false for any other key.
    bool escribirEnLaBusqueda(const QKeyEvent& tecla);
    // Down in the search field: the list's first row takes the keyboard (the search's first
    // result); false for any other key, or with no row to go to.
    bool bajarALosResultados(const QKeyEvent& tecla);
    // A search that starts keeps the row at the list's top; once it is cleared and the rows
    // are back, the list shows that row at its top again, with the open chat (or the row the
    // search left current) in view and current.
    void seguirLaBusqueda(const QString& texto);
    void volverTrasLaBusqueda(const QStringList& insertadas);
    // Shows or hides the floating new-chat button with the band the list keeps free for it.
    void mostrarBotonFlotante(bool visible);
    // The chat list's avatars, fetched once each through the icons' picture store.
    QPixmap fotoDeAvatar(const QString& url);
    QCoro::Task<void> traerAvatar(QString url);

    WorkspaceController& controller_;
    EstadoDePantallaPrincipal& estado_;
    NavegacionDePantalla& navegacion_;
    AnfitrionDeLaColumna& anfitrion_;
    QWidget* columna_ = nullptr;
    QWidget* barra_ = nullptr;
    QToolButton* atras_ = nullptr;
    QLabel* titulo_ = nullptr;
    QToolButton* menu_ = nullptr;
    BotonDeMiEstado* miEstado_ = nullptr;
    QToolButton* nuevo_ = nullptr;
    QStackedWidget* cuerpo_ = nullptr;
    LeftSidebar* sidebar_ = nullptr;
    QLineEdit* buscarChat_ = nullptr;
    ListaDeChatsView* lista_ = nullptr;
    ModeloDeListaDeChats* modelo_ = nullptr;
    MobileWorkspaceHome* inicioDeSeccion_ = nullptr;
    MobileHomeNavigation* navegacionInferior_ = nullptr;
    bool inferiorSigueEquipos_ = false;
    // The row the list's current row left in this turn of the loop, and the current row being
    // removed (seguirFilasQuitadas), or -1.
    int filaPrevia_ = -1;
    int filaQuitada_ = -1;
    // While a search shows: the chat at the list's top before it, and how far that row was
    // scrolled out of view (px).
    bool buscando_ = false;
    QString arribaAntesDeBuscar_;
    int desplazamientoAntesDeBuscar_ = 0;
    // A search just cleared: where the list goes back to once its rows are back.
    struct Vuelta {
        QString arriba;
        int desplazamiento = 0;
        QString actual;  // the search's current row
    };
    std::optional<Vuelta> vuelta_;
    int numeroDeVuelta_ = 0;  // which clearing the kept place belongs to
    QHash<QString, QPixmap> avatares_;
};

}  // namespace tolvan
