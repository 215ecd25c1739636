#pragma once

// The PDF viewer over the window: downloads the file into memory with a progress bar, then
// shows it with the PDF part (loaded on first use), with the page and page count, zoom
// stops, fit to width, keys, saving and opening in the system's application.

#include <QByteArray>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tolvan {

class NombreDeIcono;

class VisorPdfDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnchoDeBarraCompleta = 460;
    static constexpr double kPasoDeFlecha = 48;

    VisorPdfDialog(QString url, QString nombre, QWidget* ventana);
    ~VisorPdfDialog() override;

    // The zoom as the percentage shows it: "—" before the document is ready.
    static QString porcentaje(double zoom);

    bool descargado() const { return bytes_.has_value() && !error_; }
    bool _hayDocumento() const { return listo_ && componente_; }
    std::optional<int> paginas() const { return paginas_; }
    int paginaActual() const { return pagina_.value_or(1); }
    double zoom() const;
    std::optional<double> _anchoDeAjuste() const;
    bool _estaAjustado() const;
    // The document part, once shown (tests read its state through the meta-object system).
    QWidget* componente() const { return componente_; }

    void _bajar();
    void _descargar();
    void _abrirAfuera();
    void _acercar();
    void _alejar();
    void _ajustarAlAncho();
    void _cerrar();
    // True when the key was handled.
    bool _alTecla(QKeyEvent* evento);

Q_SIGNALS:
    void cerrado();
    void cambiado();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private Q_SLOTS:
    void alListo(int paginas);
    void alFallar();
    void alCambiarPagina(int pagina);
    void alCambiarZoom(double zoom);
    void alDobleToque(QPointF posicion);
    void alCambiarTamano(QSizeF nuevo, QSizeF viejo);

private:
    void armarBarra();
    void armarCuerpo();
    void menuMas();
    QWidget* sinVista(const QString& mensaje, bool conReintento);
    QToolButton* boton(const QString& ayuda, NombreDeIcono icono, const char* clave);
    std::vector<double> pasos() const;
    void fijarZoom(double zoom, QPointF punto);

    QString url_;
    QString nombre_;
    std::optional<QByteArray> bytes_;
    bool error_ = false;
    QString motivo_;
    std::optional<double> progreso_;
    std::optional<int> pagina_;
    std::optional<int> paginas_;
    bool listo_ = false;
    bool danado_ = false;
    bool barraAncha_ = true;
    bool barraDescargada_ = false;
    uint64_t bajada_ = 0;

    QVBoxLayout* columna_;
    QWidget* barra_ = nullptr;
    QWidget* cuerpo_ = nullptr;
    QProgressBar* progresoVista_ = nullptr;
    QLabel* paginasVista_ = nullptr;
    QToolButton* zoomVista_ = nullptr;
    QPointer<QWidget> componente_;
};

// Pushes the viewer over the whole window of `contexto` and gives it the focus.
VisorPdfDialog* mostrarVisorPdf(QWidget* contexto, const QString& nombre, const QString& url);

}  // namespace tolvan
