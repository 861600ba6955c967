// ardentis-page-images: renders page images for the program that started it.
// Its only input is the channel on standard input; see
// page_images/page_image_helper.h.
#include "page_images/page_image_helper.h"

int main() { return ardentis::servePageImages(0); }
