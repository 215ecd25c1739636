#pragma once

// Watches files dragged over a screen: whatever widget of the screen lies under the pointer
// (a text field would take the drop for itself), a drag that carries local files is taken
// here, tells that files are over the screen, and its drop hands over their paths.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QMimeData;
class QWidget;

namespace tolvan {

class ArrastreDeArchivos : public QObject {
    Q_OBJECT
public:
    // Watches `pantalla` and its children for as long as both live.
    explicit ArrastreDeArchivos(QWidget* pantalla);
    ~ArrastreDeArchivos() override;

    bool arrastrando() const { return arrastrando_; }
    // The local files a drag carries, in order; empty when it carries none.
    static QStringList archivosDe(const QMimeData* datos);

Q_SIGNALS:
    void arrastrandoCambio(bool arrastrando);
    void soltados(const QStringList& rutas);

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    void setArrastrando(bool arrastrando);

    QPointer<QWidget> pantalla_;
    bool arrastrando_ = false;
    bool saliendo_ = false;
};

}  // namespace tolvan
