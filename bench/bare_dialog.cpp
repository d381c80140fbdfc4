// The floor for the launcher's start-up: a bare FLTK window of the dialog's size, linked the
// same way as the launcher.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdlib>

int main(int argc, char** argv)
{
    int width = argc > 2 ? std::atoi(argv[1]) : 400;
    int height = argc > 2 ? std::atoi(argv[2]) : 300;
    Fl_Window window(width, height, "MOX ~ Das Tolomax");
    window.show();
    return Fl::run();
}
