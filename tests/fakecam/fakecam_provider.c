// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* A GStreamer device provider for the fake cameras of FAKECAM_DIR, for tests only.
 *
 * GStreamer's own v4l2 provider finds cameras through udev, which never hears of the fake ones.
 * This one lists every plugged-in camera of the folder (a `<id>.conf` whose node `<id>` exists,
 * except metadata-only nodes, which the v4l2 provider leaves out too) as a "Video/Source" device
 * shaped like the v4l2 provider's: display name = card, caps from the configured formats, a
 * "device-path" property, `device.bus_path` in its properties, an element `v4l2src device=...`.
 * It looks at the folder every 100 ms to report plug-ins and unplugs. */
#define _GNU_SOURCE
// Turns the camera files of a folder into GStreamer devices and reports when they come and go. A
// probe scans the folder once and returns a fresh list. Starting the provider does a first look at
// once and then leaves a thread to repeat it, each look comparing the folder with the table of
// known cameras and reporting the differences. One mutex covers that table and the running flag
// while the thread lives; stopping clears the flag, wakes the thread and joins it before the table
// is emptied.
#define PACKAGE "stillframe-tests" /* GST_PLUGIN_DEFINE names the package by this */
#include <dirent.h>
#include <gst/gst.h>
#include <linux/videodev2.h>
#include <string.h>
#include <sys/stat.h>

#include "fakecam_config.h"

// In microseconds, the unit of g_get_monotonic_time(): 100 * 1000 = 100000.
#define POLL_INTERVAL_US (100 * G_TIME_SPAN_MILLISECOND)

/* ---- The device ---- */

typedef struct {
    // The parent instance has to come first, since GObject casts between the two types by address.
    GstDevice parent;
    // Owned copy, freed in finalize.
    gchar* device_path;
} FakecamDevice;

typedef struct {
    GstDeviceClass parent_class;
} FakecamDeviceClass;

// Generates fakecam_device_get_type() and fakecam_device_parent_class, and expects the functions
// fakecam_device_init() and fakecam_device_class_init() under exactly these names.
G_DEFINE_TYPE(FakecamDevice, fakecam_device, GST_TYPE_DEVICE)

enum { PROP_DEVICE_PATH = 1 };

// Returns NULL if the v4l2src element is not available. The path is copied into the element, so
// the element does not depend on this device staying alive.
static GstElement* fakecam_device_create_element(GstDevice* device, const gchar* name) {
    GstElement* source = gst_element_factory_make("v4l2src", name);
    if (source) g_object_set(source, "device", ((FakecamDevice*)device)->device_path, NULL);
    return source;
}

// Points an existing element at this camera. It refuses with FALSE unless the element came from
// the v4l2src factory, as others need not have a "device" property.
static gboolean fakecam_device_reconfigure_element(GstDevice* device, GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || strcmp(GST_OBJECT_NAME(factory), "v4l2src") != 0) return FALSE;
    g_object_set(element, "device", ((FakecamDevice*)device)->device_path, NULL);
    return TRUE;
}

static void fakecam_device_get_property(GObject* object, guint id, GValue* value,
                                        GParamSpec* pspec) {
    if (id == PROP_DEVICE_PATH)
        g_value_set_string(value, ((FakecamDevice*)object)->device_path);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void fakecam_device_set_property(GObject* object, guint id, const GValue* value,
                                        GParamSpec* pspec) {
    if (id == PROP_DEVICE_PATH) {
        // The property is construct-only, so this runs while the object is being built and the old
        // value is NULL, which g_free() accepts.
        g_free(((FakecamDevice*)object)->device_path);
        ((FakecamDevice*)object)->device_path = g_value_dup_string(value);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void fakecam_device_finalize(GObject* object) {
    g_free(((FakecamDevice*)object)->device_path);
    // Chaining up lets GstDevice release its own fields; it comes last because the object is gone
    // afterwards.
    G_OBJECT_CLASS(fakecam_device_parent_class)->finalize(object);
}

static void fakecam_device_class_init(FakecamDeviceClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstDeviceClass* device_class = GST_DEVICE_CLASS(klass);
    device_class->create_element = fakecam_device_create_element;
    device_class->reconfigure_element = fakecam_device_reconfigure_element;
    object_class->get_property = fakecam_device_get_property;
    object_class->set_property = fakecam_device_set_property;
    object_class->finalize = fakecam_device_finalize;
    // Has to follow the accessor assignments above: GObject refuses a readable or writable
    // property whose class has no getter or setter yet.
    g_object_class_install_property(
        object_class, PROP_DEVICE_PATH,
        g_param_spec_string("device-path", "Device path", "The camera's device node", NULL,
                            G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
}

// Instances start zeroed, so there is nothing to set, but G_DEFINE_TYPE needs the function.
static void fakecam_device_init(FakecamDevice* device) {
    (void)device;
}

/* The caps v4l2src would offer for the configured formats. */
static GstCaps* caps_of(const struct fc_config* config) {
    GstCaps* caps = gst_caps_new_empty();
    // One structure per pair of format and size, in configured order: two formats with three sizes
    // each give six. Every fourcc but MJPEG is offered as YUY2, GStreamer's name for YUYV.
    for (unsigned f = 0; f < config->format_count; ++f) {
        const struct fc_format* format = &config->formats[f];
        for (unsigned s = 0; s < format->size_count; ++s) {
            const struct fc_size* size = &format->sizes[s];
            GstStructure* structure =
                format->fourcc == V4L2_PIX_FMT_MJPEG
                    ? gst_structure_new_empty("image/jpeg")
                    : gst_structure_new("video/x-raw", "format", G_TYPE_STRING, "YUY2", NULL);
            gst_structure_set(structure, "width", G_TYPE_INT, (int)size->width, "height",
                              G_TYPE_INT, (int)size->height, "pixel-aspect-ratio",
                              GST_TYPE_FRACTION, 1, 1, NULL);
            // Without listed intervals any rate is offered, from 0/1 up to G_MAXINT/1.
            if (config->intervals == FC_INTERVALS_NONE) {
                gst_structure_set(structure, "framerate", GST_TYPE_FRACTION_RANGE, 0, 1, G_MAXINT,
                                  1, NULL);
            } else {
                GValue rates = G_VALUE_INIT, rate = G_VALUE_INIT;
                g_value_init(&rates, GST_TYPE_LIST);
                g_value_init(&rate, GST_TYPE_FRACTION);
                // Rates are whole frames per second, so 30 becomes 30/1. Appending copies the
                // value, which lets one `rate` serve the whole loop.
                for (unsigned r = 0; r < size->rate_count; ++r) {
                    gst_value_set_fraction(&rate, (int)size->rates[r], 1);
                    gst_value_list_append_value(&rates, &rate);
                }
                g_value_unset(&rate);
                // Moves the list into the structure, so `rates` must not be unset here, unlike
                // `rate`.
                gst_structure_take_value(structure, "framerate", &rates);
            }
            // The caps take ownership of the structure.
            gst_caps_append_structure(caps, structure);
        }
    }
    return caps;
}

// Returns a floating reference, which the caller has to sink or pass to something that does.
static GstDevice* make_device(const char* node, const struct fc_config* config) {
    GstCaps* caps = caps_of(config);
    GstStructure* properties = gst_structure_new(
        "v4l2deviceprovider", "device.path", G_TYPE_STRING, node, "api.v4l2.path", G_TYPE_STRING,
        node, "device.bus_path", G_TYPE_STRING, config->bus, "device.api", G_TYPE_STRING, "v4l2",
        "device.bus", G_TYPE_STRING, "usb", "device.subsystem", G_TYPE_STRING, "video4linux",
        "v4l2.device.driver", G_TYPE_STRING, "uvcvideo", "v4l2.device.card", G_TYPE_STRING,
        config->card, "v4l2.device.bus_info", G_TYPE_STRING, config->bus, NULL);
    GstDevice* device = g_object_new(fakecam_device_get_type(), "display-name", config->card,
                                     "caps", caps, "device-class", "Video/Source", "properties",
                                     properties, "device-path", node, NULL);
    // The device holds its own reference to the caps and its own copy of the properties, so both
    // locals are released.
    gst_caps_unref(caps);
    gst_structure_free(properties);
    return device;
}

/* ---- The provider ---- */

typedef struct {
    GstDeviceProvider parent;
    // Guards `running` and `plugged` against the watching thread.
    GMutex lock;
    GCond wake;
    // NULL while no thread runs, which lets stop be called without a start.
    GThread* thread;
    gboolean running;
    GHashTable* plugged; /* node path -> struct plugged */
} FakecamProvider;

typedef struct {
    GstDeviceProviderClass parent_class;
} FakecamProviderClass;

G_DEFINE_TYPE(FakecamProvider, fakecam_provider, GST_TYPE_DEVICE_PROVIDER)

struct plugged {
    GstDevice* device;
    // Device and inode number identify the node file itself, so a file recreated under the same
    // path can be told from the old one.
    dev_t node_dev;
    ino_t node_ino;
};

static void plugged_free(gpointer data) {
    struct plugged* plugged = data;
    gst_object_unref(plugged->device);
    g_free(plugged);
}

/* Calls `found` for each plugged-in camera of FAKECAM_DIR. */
static void scan(void (*found)(const char* node, const struct stat* status, void* context),
                 void* context) {
    const char* folder = g_getenv("FAKECAM_DIR");
    // An unset or empty variable or an unreadable folder counts as no cameras, so look() then
    // reports all known ones as unplugged.
    DIR* dir = folder && *folder ? opendir(folder) : NULL;
    if (!dir) return;
    for (struct dirent* entry; (entry = readdir(dir));) {
        size_t length = strlen(entry->d_name);
        // ".conf" has five characters, and a file with just that name has no id and is skipped.
        // "cam0.conf" has nine, leaving the first four, "cam0", as the node.
        if (length <= 5 || strcmp(entry->d_name + length - 5, ".conf") != 0) continue;
        gchar* node = g_strdup_printf("%s/%.*s", folder, (int)(length - 5), entry->d_name);
        struct stat status;
        // lstat() describes a symbolic link itself, not its target, so a link counts as plugged in
        // even if it dangles. `node` and `status` last only for the callback, which must copy what
        // it keeps.
        if (lstat(node, &status) == 0) found(node, &status, context);
        g_free(node);
    }
    closedir(dir);
}

// Returns a new floating device, or NULL if the configuration does not load or describes a
// metadata-only node.
static GstDevice* device_at(const char* node) {
    gchar* conf = g_strconcat(node, ".conf", NULL);
    struct fc_config config;
    int usable = fc_config_load(conf, &config) == 0 && !(config.failures & FC_FAIL_METADATA_ONLY);
    g_free(conf);
    return usable ? make_device(node, &config) : NULL;
}

static void add_to_list(const char* node, const struct stat* status, void* context) {
    (void)status;
    GList** list = context;
    GstDevice* device = device_at(node);
    // Sinking turns the floating reference into one owned by the list.
    if (device) *list = g_list_prepend(*list, gst_object_ref_sink(device));
}

// Works from the folder alone and touches no provider state, so it needs no lock. The caller owns
// the list and its references.
static GList* fakecam_provider_probe(GstDeviceProvider* provider) {
    (void)provider;
    GList* list = NULL;
    scan(add_to_list, &list);
    // Prepending built the list backwards; this restores the folder's reading order.
    return g_list_reverse(list);
}

struct sweep {
    FakecamProvider* provider;
    GHashTable* seen;
};

// Handles one node found by look(), with the provider's lock held by the caller.
static void notice(const char* node, const struct stat* status, void* context) {
    struct sweep* sweep = context;
    // Marked before any return below, or look() would take a camera that is still there for an
    // unplugged one.
    g_hash_table_add(sweep->seen, g_strdup(node));
    struct plugged* known = g_hash_table_lookup(sweep->provider->plugged, node);
    // Same file as before, nothing to report. A change to the .conf alone therefore goes unnoticed
    // until the node is recreated.
    if (known && known->node_dev == status->st_dev && known->node_ino == status->st_ino) return;
    if (known) {
        /* Unplugged and plugged in again between two looks. */
        gst_device_provider_device_remove(GST_DEVICE_PROVIDER(sweep->provider), known->device);
        g_hash_table_remove(sweep->provider->plugged, node);
    }
    GstDevice* device = device_at(node);
    // A camera that is not usable is not recorded, so it is tried again at the next look.
    if (!device) return;
    struct plugged* plugged = g_new0(struct plugged, 1);
    // This reference belongs to the table. The floating one from make_device() is taken over by
    // gst_device_provider_device_add() below.
    plugged->device = gst_object_ref(device);
    plugged->node_dev = status->st_dev;
    plugged->node_ino = status->st_ino;
    g_hash_table_insert(sweep->provider->plugged, g_strdup(node), plugged);
    gst_device_provider_device_add(GST_DEVICE_PROVIDER(sweep->provider), device);
}

/* Reports what was plugged in or out since the last look. */
static void look(FakecamProvider* provider) {
    // A set of paths: it owns its key strings and has no values to free.
    struct sweep sweep = {provider, g_hash_table_new_full(g_str_hash, g_str_equal, g_free, NULL)};
    scan(notice, &sweep);
    GHashTableIter iterator;
    gpointer node, value;
    g_hash_table_iter_init(&iterator, provider->plugged);
    // Whatever the scan did not meet is gone. The removal is reported first, because dropping the
    // entry frees the record that holds the device, and it goes through the iterator, the way GLib
    // allows a table to shrink during a walk.
    while (g_hash_table_iter_next(&iterator, &node, &value)) {
        if (g_hash_table_contains(sweep.seen, node)) continue;
        gst_device_provider_device_remove(GST_DEVICE_PROVIDER(provider),
                                          ((struct plugged*)value)->device);
        g_hash_table_iter_remove(&iterator);
    }
    g_hash_table_unref(sweep.seen);
}

// Holds the lock all the time except while waiting on the condition, so stop can get in only
// during a wait or between looks.
static gpointer watch(gpointer data) {
    FakecamProvider* provider = data;
    g_mutex_lock(&provider->lock);
    while (provider->running) {
        // An absolute deadline, fixed once per round, so early wake-ups do not stretch the
        // interval.
        gint64 until = g_get_monotonic_time() + POLL_INTERVAL_US;
        // The wait returns FALSE at the deadline, which ends this loop. A wake-up before it goes
        // back to waiting unless stop has cleared `running`.
        while (provider->running && g_cond_wait_until(&provider->wake, &provider->lock, until)) {
        }
        if (provider->running) look(provider);
    }
    g_mutex_unlock(&provider->lock);
    return NULL;
}

static gboolean fakecam_provider_start(GstDeviceProvider* base) {
    FakecamProvider* provider = (FakecamProvider*)base;
    g_mutex_lock(&provider->lock);
    // Done before the thread exists, so cameras already plugged in are reported by the time start
    // returns.
    look(provider);
    // Must be set before the thread is created, which would otherwise leave its loop at once.
    provider->running = TRUE;
    g_mutex_unlock(&provider->lock);
    provider->thread = g_thread_new("fakecam-provider", watch, provider);
    return TRUE;
}

static void fakecam_provider_stop(GstDeviceProvider* base) {
    FakecamProvider* provider = (FakecamProvider*)base;
    g_mutex_lock(&provider->lock);
    provider->running = FALSE;
    g_cond_signal(&provider->wake);
    // The lock has to be released before the join: the thread needs it back to return from its
    // wait and see the flag.
    g_mutex_unlock(&provider->lock);
    if (provider->thread) g_thread_join(provider->thread);
    provider->thread = NULL;
    // With the thread gone no lock is needed. No removals are reported here; a later start finds
    // the table empty and reports every camera anew.
    g_hash_table_remove_all(provider->plugged);
}

static void fakecam_provider_finalize(GObject* object) {
    FakecamProvider* provider = (FakecamProvider*)object;
    // Frees the remaining records too. The thread must have ended by now, since it uses the table,
    // the mutex and the condition cleared here.
    g_hash_table_unref(provider->plugged);
    g_mutex_clear(&provider->lock);
    g_cond_clear(&provider->wake);
    G_OBJECT_CLASS(fakecam_provider_parent_class)->finalize(object);
}

static void fakecam_provider_class_init(FakecamProviderClass* klass) {
    GstDeviceProviderClass* provider_class = GST_DEVICE_PROVIDER_CLASS(klass);
    G_OBJECT_CLASS(klass)->finalize = fakecam_provider_finalize;
    provider_class->probe = fakecam_provider_probe;
    provider_class->start = fakecam_provider_start;
    provider_class->stop = fakecam_provider_stop;
    // GStreamer keeps these pointers without copying, so they have to be string literals or
    // otherwise live forever.
    gst_device_provider_class_set_static_metadata(
        provider_class, "Fake camera device provider", "Source/Video",
        "Lists the fake cameras of FAKECAM_DIR (tests only)", "Stillframe developers");
}

static void fakecam_provider_init(FakecamProvider* provider) {
    g_mutex_init(&provider->lock);
    g_cond_init(&provider->wake);
    // The table owns its keys and records, so removing an entry frees the path and drops the
    // device reference.
    provider->plugged = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, plugged_free);
}

static gboolean plugin_init(GstPlugin* plugin) {
    // The result is passed on, so a failed registration makes the plugin fail to load.
    return gst_device_provider_register(plugin, "fakecamdeviceprovider", GST_RANK_PRIMARY,
                                        fakecam_provider_get_type());
}

/* The macro leaves the reserved fields to zero-initialisation. */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, fakecamprovider,
                  "Fake USB cameras for tests", plugin_init, "1.0", GST_LICENSE_UNKNOWN,
                  "Stillframe tests", "https://localhost/stillframe")
