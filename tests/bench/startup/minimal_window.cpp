// The yardstick of the start-up benchmark: the least a GTK program does to show a picture,
// an 800 x 600 window that paints one JPEG at its top left.
//   quillory-startup-minimal PICTURE.jpg
#include <gtk/gtk.h>

namespace {

gboolean Paint(GtkWidget*, cairo_t* cr, gpointer picture) {
    gdk_cairo_set_source_pixbuf(cr, static_cast<GdkPixbuf*>(picture), 0, 0);
    cairo_paint(cr);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) return 2;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(argv[1], nullptr);
    if (picture == nullptr) return 1;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, 800, 600);
    g_signal_connect(area, "draw", G_CALLBACK(Paint), picture);
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    g_object_unref(picture);
    return 0;
}
