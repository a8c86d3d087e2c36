"""A real X server's pixels read through libX11 (the server itself from xvfb.Server)."""
import ctypes

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class Screen:
    """Reads pixels of windows, or of the whole screen, where the windows' pictures land."""

    def __init__(self, display):
        self.lib = ctypes.CDLL("libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XGetImage.restype = ctypes.c_void_p
        self.lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                       ctypes.c_ulong, ctypes.c_int]
        self.lib.XFree.argtypes = [ctypes.c_void_p]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.lib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        self.root = self.lib.XDefaultRootWindow(self.display)

    def pixels(self, drawable, x, y, width, height):
        """The pixels of a rectangle as rows of (r, g, b)."""
        image = self.lib.XGetImage(self.display, drawable, x, y, width, height,
                                   ctypes.c_ulong(ALL_PLANES), ZPIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        # XImage: width, height, xoffset, format, the data's pointer, then six ints up to
        # bytes_per_line; 32 bits a pixel at depth 24, blue first.
        data = ctypes.c_void_p.from_address(image + 16).value
        stride = ctypes.c_int.from_address(image + 44).value
        raw = ctypes.string_at(data, stride * height)
        self.lib.XFree(ctypes.c_void_p(data))
        self.lib.XFree(ctypes.c_void_p(image))
        return [[(raw[row + 4 * i + 2], raw[row + 4 * i + 1], raw[row + 4 * i])
                 for i in range(width)] for row in range(0, stride * height, stride)]

    def close(self):
        self.lib.XCloseDisplay(self.display)
