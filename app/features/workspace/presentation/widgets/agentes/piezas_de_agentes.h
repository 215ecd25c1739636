#pragma once

// Small pieces the agents' sheets share: texts in the theme's inks, icon buttons, a button
// that shows a progress ring while its action runs, a sheet's title row, a chip, an
// expandable section, a value with its copy button, and the notices, messages and
// addresses every sheet uses the same way.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/iconos/icono.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/data/agentes_repository.h"

#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLayout;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class IndicadorDeCarga;

namespace agentes {

enum class Tinta { texto, secundario, peligro, advertencia, exito, acento };

QColor colorDe(Tinta tinta, const QWidget* contexto);
// A wrapping label in that size, weight and ink.
QLabel* texto(const QString& t, int px, QWidget* padre, int peso = 400, Tinta tinta = Tinta::texto);
// A section's small title, in capitals.
QLabel* tituloDeSeccion(const QString& t, QWidget* padre);
// An icon as a label of `lado` pixels.
QLabel* icono(NombreDeIcono cual, const QColor& color, int lado, QWidget* padre);
// A 44 × 44 icon button with its key and tooltip (also its accessible name).
QToolButton* botonDeIcono(NombreDeIcono cual, const QString& clave, const QString& tooltip, QWidget* padre,
                          std::optional<QColor> color = std::nullopt);
// A button in one of the theme's styles ("relleno", "contorno", "texto"), at least 44 high.
QPushButton* boton(const QString& t, const QString& clave, const QString& estilo, QWidget* padre);
// The same with an icon before its text.
QPushButton* botonConIcono(const QString& t, const QString& clave, const QString& estilo, NombreDeIcono cual,
                           const QColor& color, QWidget* padre);
// The text button that opens the agents guide in the browser: the open-in-new icon and
// the text in the accent colour, small enough to fit a narrow window.
QPushButton* botonDeGuia(const QString& t, const QString& clave, QWidget* padre);
// A thin line in the divider colour.
QWidget* divisor(QWidget* padre);

// Empties the layout; its widgets go on the next turn of the loop, so that a rebuild may
// start from a signal of one of them.
void vaciar(QLayout* layout);

// The answer of a request, or the failure it raised instead.
template <typename T>
struct Intento {
    std::optional<T> valor;
    std::exception_ptr error;
};
// Waits for the request and keeps its answer or its failure: the sheets go on either way.
template <typename T>
QCoro::Task<Intento<T>> intentar(QCoro::Task<T> pedido) {
    Intento<T> r;
    try {
        r.valor = co_await pedido;
    } catch (...) {
        r.error = std::current_exception();
    }
    co_return r;
}
// The same for a request without an answer (its value is true once it went through).
QCoro::Task<Intento<bool>> intentarSinRespuesta(QCoro::Task<void> pedido);

// "Now" of the dates and last uses, from the sheet's clock, in the device's time zone.
RelojLocal relojLocal(const Clock& reloj);

// The disconnection of a grant the agents and connect sheets share: asks with that text,
// then revokes it and says so ("«…» desconectado", or "No se pudo desconectar: " and the
// failure's message). Nothing when the user did not confirm or the view went meanwhile;
// else whether the server revoked it.
QCoro::Task<std::optional<bool>> desconectarAcceso(QWidget* vista, std::shared_ptr<AgentesRepository> repositorio,
                                                   AccesoDelegado acceso, QString texto);

// The toast of the agents' sheets, shown only while `vista` is still shown; failure style
// exactly when the text begins with "No se pudo".
void avisar(QWidget* vista, const QString& t);
// The message of a failure: an ApiException's message, else the error's text.
QString mensajeDe(const std::exception_ptr& error);
void copiarAlPortapapeles(const QString& t);
// The MCP endpoint: the API server's base address and "/mcp".
QString direccionMcp();
// The agents guide page of the download and help site, opened in the system's browser.
QString direccionDeLaGuia();
void abrirGuia();
// Keeps a sheet's height between shares of its window's height (minimum and maximum, each
// 0 to 1), following the window's resizes: the layer sizes a sheet by its layout, within
// those bounds.
void alturaSegunVentana(QWidget* hoja, double minimo, double maximo);

}  // namespace agentes

// A card of the raised surface with a divider-coloured border and rounded corners.
class TarjetaConBorde : public QWidget {
    Q_OBJECT
public:
    explicit TarjetaConBorde(QWidget* parent = nullptr, double radio = 14) : QWidget(parent), radio_(radio) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radio_;
};

// A vertical scroller without a frame that asks for the height of its content at its width,
// so a sheet or dialog takes the height it needs and scrolls beyond what the window allows.
class DesplazableAjustado : public QScrollArea {
    Q_OBJECT
public:
    explicit DesplazableAjustado(QWidget* contenido, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int ultimoAncho_ = -1;
};

// A row of small widgets that wraps onto more lines when the width runs out.
class FilaQueEnvuelve : public QWidget {
    Q_OBJECT
public:
    explicit FilaQueEnvuelve(int separacion, QWidget* parent = nullptr);
    void agregar(QWidget* w);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int colocar(int ancho, bool mover) const;

    int separacion_;
    std::vector<QWidget*> hijos_;
};

// A button whose text gives way to a small progress ring (16 × 16) while busy.
class BotonOcupado : public QPushButton {
    Q_OBJECT
public:
    BotonOcupado(const QString& texto, const QString& clave, const QString& estilo, QWidget* parent = nullptr);
    void setOcupado(bool ocupado);
    bool ocupado() const { return ocupado_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString texto_;
    IndicadorDeCarga* anillo_;
    QSize tamanoConTexto_;
    bool ocupado_ = false;
};

// A sheet's title with, at its right, the refresh button ("Actualizar").
class CabeceraDeHoja : public QWidget {
    Q_OBJECT
public:
    CabeceraDeHoja(const QString& titulo, const QString& claveActualizar, QWidget* parent = nullptr);

Q_SIGNALS:
    void actualizar();
};

// A pill with a 12-point text: plain, or strong (accent border and text on an accent tint).
class Chip : public QWidget {
    Q_OBJECT
public:
    Chip(const QString& texto, bool fuerte, QWidget* parent = nullptr);
    const QString& texto() const { return texto_; }
    bool fuerte() const { return fuerte_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString texto_;
    bool fuerte_;
};

// A section that folds: a header with its title, subtitle and an arrow, and a body shown
// while expanded.
class SeccionPlegable : public QWidget {
    Q_OBJECT
public:
    SeccionPlegable(const QString& titulo, const QString& subtitulo, const QString& clave, bool expandida,
                    QWidget* parent = nullptr);
    QVBoxLayout* cuerpo() const { return cuerpo_; }
    bool expandida() const { return expandida_; }
    void setExpandida(bool expandida);

private:
    QWidget* contenido_;
    QVBoxLayout* cuerpo_;
    QLabel* flecha_;
    bool expandida_;
};

// A value in a bordered box in 12-point monospace that the mouse and keyboard can select,
// wrapped anywhere (keys and links have no spaces to wrap at), as high as its text.
class CajaMonoespaciada : public QWidget {
    Q_OBJECT
public:
    CajaMonoespaciada(const QString& valor, const QString& clave, QWidget* parent = nullptr);
    QString texto() const;
    // The height its text takes at that width.
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextEdit* editor_;
};

// A small label with "Copiar" at its end and, under them, the value in a full-width box in
// 12-point monospace that can be selected; the button copies the value and shows `aviso`.
class CampoParaCopiar : public QWidget {
    Q_OBJECT
public:
    CampoParaCopiar(const QString& rotulo, const QString& valor, const QString& aviso, const QString& claveBoton,
                    QWidget* parent = nullptr);
    const QString& valor() const { return valor_; }

private:
    QString valor_;
};

}  // namespace tolvan
