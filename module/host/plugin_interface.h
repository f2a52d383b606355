#ifndef GROVECRAFT_PLUGIN_INTERFACE_H
#define GROVECRAFT_PLUGIN_INTERFACE_H

/* The plug-in interface between a modelling host and the Grovecraft module.
 *
 * C-compatible declarations of everything that crosses the boundary: the
 * module descriptor, the server record, the global lookup, the mesh-edit tool
 * record and its callbacks, the mesh-edit operation of a build, and one
 * function table per host service. The module reaches its host only through
 * these; the embedded modeller implements them.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Codes ------------------------------------------------------------- */

#define GC_MODULE_SYNC 0x04121994u
#define GC_MODULE_SYSTEM_VERSION 3u
#define GC_MODULE_MACHINE_TYPE 0x300u
#define GC_MESH_EDIT_TOOL_VERSION 4

#define GC_FOURCC(a, b, c, d) \
  ((((uint32_t)(a)) << 24) | (((uint32_t)(b)) << 16) | (((uint32_t)(c)) << 8) | ((uint32_t)(d)))

/* Polygon, tag and vertex-map types. */
#define GC_TYPE_FACE GC_FOURCC('F', 'A', 'C', 'E') /* 0x46414345 */
#define GC_TYPE_PTCH GC_FOURCC('P', 'T', 'C', 'H')
#define GC_TYPE_SURF GC_FOURCC('S', 'U', 'R', 'F')
#define GC_TYPE_COLR GC_FOURCC('C', 'O', 'L', 'R')
#define GC_VMAP_WGHT GC_FOURCC('W', 'G', 'H', 'T')
#define GC_VMAP_TXUV GC_FOURCC('T', 'X', 'U', 'V')
#define GC_VMAP_GCVT GC_FOURCC('G', 'C', 'V', 'T')
#define GC_VMAP_GCLD GC_FOURCC('G', 'C', 'L', 'D')

/* Server tag kinds (high 16 bits) and the US English language code. */
#define GC_SRVTAG_USERNAME 0x00000000u
#define GC_SRVTAG_BUTTONNAME 0x00010000u
#define GC_SRVTAG_CMDGROUP 0x00020000u
#define GC_SRVTAG_MENU 0x00030000u
#define GC_LANGUAGE_US_ENGLISH 0x0409u

/* Entry call results. */
#define GC_AFUNC_OK 0
#define GC_AFUNC_BADVERSION 1
#define GC_AFUNC_BADGLOBAL 2

/* Test callback answers. */
#define GC_TEST_NOTHING 0
#define GC_TEST_UPDATE 1
#define GC_TEST_ACCEPT 2
#define GC_TEST_REJECT 3

/* Dirty callback answer bits. */
#define GC_DIRTY_WIREFRAME 1
#define GC_DIRTY_HELPTEXT 2

/* Tool event codes. */
#define GC_EVENT_DROP 0
#define GC_EVENT_RESET 1
#define GC_EVENT_ACTIVATE 2

/* Global lookup use codes. */
#define GC_GLOBAL_TRANSIENT 0

/* Polygon scan layer mode: the background layers. */
#define GC_LAYER_BACKGROUND 2

/* Panel kind of a view panel, and the panel set callback's answers. */
#define GC_PANEL_VIEW 1
#define GC_PANEL_SET_UNCHANGED 0
#define GC_PANEL_SET_REFRESH 2

/* Image type of a floating-point RGB picture. */
#define GC_IMAGE_RGB_FLOAT 4

/* Shelf subscription flags used by the tool. */
#define GC_SHELF_FLAGS_TOOL 4

/* Panel hint codes. The low seven bits are the count of fixed arguments;
 * bit 7 set means a 0-terminated list follows them. */
#define GC_HINT_LABEL 0x3D000B03
#define GC_HINT_DESTROY_HANDLER 0x3D001302
#define GC_HINT_CHOICE_LIST 0x3D014503
#define GC_HINT_RANGE 0x3D014304
#define GC_HINT_BUTTON_HANDLER 0x3D015F02
#define GC_HINT_ENABLE_MESSAGE 0x3D01F984
#define GC_HINT_GROUP 0x3D01FE81
#define GC_HINT_UNSHOWN_CONTROL 0x3D020983
#define GC_HINT_TABS 0x3D020A81
#define GC_HINT_DIVIDER_AFTER 0x3D021481
#define GC_HINT_END 0

#define GC_HINT_FIXED_ARGS(code) ((code) & 0x7F)
#define GC_HINT_HAS_LIST(code) (((code) & 0x80) != 0)

/* ---- Module descriptor and server ------------------------------------- */

/* Host global lookup: a service table by name, or null. */
typedef void *(*GCGlobalFunc)(const char *serviceName, int useCode);

/* A server's entry point. local is the record the server fills (for a
 * mesh-edit tool, a GCMeshEditTool). Returns a GC_AFUNC_* code. */
typedef int (*GCActivateFunc)(int version, GCGlobalFunc global, void *local, void *serverData);

typedef struct GCServerTag {
  const char *string;
  uint32_t code; /* kind in the high 16 bits, language in the low 16 bits; 0 ends the list */
} GCServerTag;

typedef struct GCServerRecord {
  const char *className; /* null in the all-zero record that ends the list */
  const char *name;
  GCActivateFunc activate;
  const GCServerTag *tags;
} GCServerRecord;

typedef struct GCModuleDescriptor {
  uint32_t syncWord;
  uint32_t systemVersion;
  uint32_t machineType;
  void *(*startup)(void);
  void (*shutdown)(void *token);
  const GCServerRecord *servers;
} GCModuleDescriptor;

/* ---- Identifiers ---------------------------------------------------------- */

typedef void *GCPointID;
typedef void *GCPolygonID;
typedef uint32_t GCTypeCode;

/* ---- Mesh-edit operation ---------------------------------------------- */

typedef struct GCPolygonInfo {
  GCPolygonID polygon;
  GCTypeCode type;
  int pointCount;
  const GCPointID *points;
} GCPolygonInfo;

/* Called for each scanned polygon; a non-zero result stops the scan. */
typedef int (*GCPolygonScanFunc)(void *userData, const GCPolygonInfo *info);

typedef struct GCMeshEditOp {
  void *state;
  int (*polygonCount)(void *state, int layerMode);
  int (*polygonScan)(void *state, GCPolygonScanFunc scan, void *userData, int layerMode);
  /* Writes the point's position; returns 0 when the point is unknown. */
  int (*pointInfo)(void *state, GCPointID point, double position[3]);
  /* Writes the unit normal; returns 0 when it has none (a zero normal). */
  int (*polygonNormal)(void *state, GCPolygonID polygon, double normal[3]);
  GCPointID (*addPoint)(void *state, const double position[3]);
  GCPolygonID (*addFace)(void *state, const char *surface, int pointCount, const GCPointID *points);
  GCPolygonID (*addPolygon)(void *state, GCTypeCode type, GCPolygonID templatePolygon, const char *surface,
                            int pointCount, const GCPointID *points);
  void (*polygonTag)(void *state, GCPolygonID polygon, GCTypeCode tagType, const char *value);
  void (*pointVMap)(void *state, GCPointID point, GCTypeCode mapType, const char *name, int dimension,
                    const float *values);
  void (*pointPolygonVMap)(void *state, GCPointID point, GCPolygonID polygon, GCTypeCode mapType,
                           const char *name, int dimension, const float *values);
} GCMeshEditOp;

/* ---- Mesh-edit tool record -------------------------------------------- */

typedef struct GCToolEvent GCToolEvent; /* host's view event; the tool never reads it */
typedef struct GCToolDraw GCToolDraw;   /* host's drawing access; the tool never uses it */
typedef void *GCPanelID;

typedef struct GCMeshEditTool {
  void *instance;
  void (*done)(void *instance);
  void (*draw)(void *instance, GCToolDraw *draw);
  const char *(*help)(void *instance, const GCToolEvent *event);
  int (*dirty)(void *instance);
  int (*count)(void *instance, const GCToolEvent *event);
  int (*handle)(void *instance, const GCToolEvent *event, int index, double position[3]);
  int (*start)(void *instance, const GCToolEvent *event);
  int (*adjust)(void *instance, const GCToolEvent *event, int index);
  int (*down)(void *instance, const GCToolEvent *event);
  void (*move)(void *instance, const GCToolEvent *event);
  void (*up)(void *instance, const GCToolEvent *event);
  void (*event)(void *instance, int code);
  GCPanelID (*panel)(void *instance);
  int (*test)(void *instance);
  const char *(*build)(void *instance, GCMeshEditOp *op);
  void (*end)(void *instance, int keep);
} GCMeshEditTool;

/* ---- Service "LWXPanel" ------------------------------------------------- */

#define GC_SERVICE_PANEL "LWXPanel"

typedef struct GCPanelControl {
  unsigned long id; /* 0 ends the list */
  const char *label;
  const char *controlClass;
} GCPanelControl;

typedef struct GCPanelDataDesc {
  unsigned long id; /* 0 ends the list */
  const char *name;
  const char *dataType;
} GCPanelDataDesc;

/* get: where the panel reads a control's value (int32 or double by its data
 * type), or null. set: stores a value; answers GC_PANEL_SET_*. */
typedef void *(*GCPanelGetFunc)(void *instance, unsigned long id);
typedef int (*GCPanelSetFunc)(void *instance, unsigned long id, void *value);
typedef void (*GCPanelButtonFunc)(GCPanelID panel, int id);
typedef void (*GCPanelDestroyFunc)(void *panelData);

/* A hint list is an array of pointer-sized words: code, arguments, … , 0. */
typedef intptr_t GCPanelHint;

typedef struct GCPanelFuncs {
  GCPanelID (*create)(int kind, const GCPanelControl *controls);
  void (*destroy)(GCPanelID panel);
  void (*describe)(GCPanelID panel, const GCPanelDataDesc *description, GCPanelGetFunc get, GCPanelSetFunc set);
  void (*hint)(GCPanelID panel, unsigned long id, const GCPanelHint *hints);
  void (*setUserData)(GCPanelID panel, unsigned long id, void *data);
  void *(*getUserData)(GCPanelID panel, unsigned long id);
  void (*viewRefresh)(GCPanelID panel);
} GCPanelFuncs;

/* ---- Service "Info Messages 2" ---------------------------------------- */

#define GC_SERVICE_MESSAGES "Info Messages 2"

typedef struct GCMessageFuncs {
  void (*info)(const char *line1, const char *line2);
  void (*error)(const char *line1, const char *line2);
  void (*warning)(const char *line1, const char *line2);
} GCMessageFuncs;

/* ---- Service "LWShelfFuncs" -------------------------------------------- */

#define GC_SERVICE_SHELF "LWShelfFuncs"

typedef void *GCShelfClient;
typedef void *GCImageID;

/* Load and save states: one 32-bit integer or float per value; each call
 * returns the number of values read or written. */
typedef struct GCLoadState {
  void *state;
  int (*readI4)(void *state, int32_t *values, int count);
  int (*readFP)(void *state, float *values, int count);
} GCLoadState;

typedef struct GCSaveState {
  void *state;
  int (*writeI4)(void *state, const int32_t *values, int count);
  int (*writeFP)(void *state, const float *values, int count);
} GCSaveState;

typedef int (*GCShelfLoadOkFunc)(void *userData);
typedef void (*GCShelfLoadFunc)(void *userData, const GCLoadState *load, const char *fileName, void *extra);
typedef void (*GCShelfSaveFunc)(void *userData, const GCSaveState *save, const char *fileName);

typedef struct GCShelfFuncs {
  GCShelfClient (*subscribe)(const char *title, const char *subtitle, void *userData, int flags,
                             GCShelfLoadOkFunc loadOk, GCShelfLoadFunc load, GCShelfSaveFunc save);
  void (*unsubscribe)(GCShelfClient client);
  void (*open)(GCShelfClient client);
  int (*isOpen)(GCShelfClient client);
  void (*close)(GCShelfClient client);
  int (*addPreset)(GCShelfClient client, GCImageID image, const char **parameters);
} GCShelfFuncs;

/* ---- Service "LWM: Dynamic Monitor" ----------------------------------- */

#define GC_SERVICE_MONITOR "LWM: Dynamic Monitor"

typedef struct GCMonitor {
  void *data;
  void (*init)(void *data, unsigned int total);
  int (*step)(void *data, unsigned int steps); /* non-zero asks to cancel */
  void (*done)(void *data);
} GCMonitor;

typedef struct GCMonitorFuncs {
  GCMonitor *(*create)(const char *title, const char *text);
  void (*destroy)(GCMonitor *monitor);
} GCMonitorFuncs;

/* ---- Service "Image Utility" ------------------------------------------- */

#define GC_SERVICE_IMAGE "Image Utility"

typedef struct GCImageFuncs {
  GCImageID (*create)(int width, int height, int type);
  void (*destroy)(GCImageID image);
  void (*setPixel)(GCImageID image, int x, int y, const float rgb[3]);
  void (*getPixel)(GCImageID image, int x, int y, float rgb[3]);
} GCImageFuncs;

/* ---- Services "Scene Objects 4" and "File IO" -------------------------- */

#define GC_SERVICE_SCENE_OBJECTS "Scene Objects 4"
#define GC_SERVICE_FILE_IO "File IO"

/* Required by the tool but not called: the tables carry only their size. */
typedef struct GCSceneObjectsFuncs {
  size_t size;
} GCSceneObjectsFuncs;

typedef struct GCFileIOFuncs {
  size_t size;
} GCFileIOFuncs;

/* ---- The module's own optional inspection service ---------------------- */

/* A host may offer this to receive, after each build, the grown paths as a
 * JSON document (the command's --paths dump) and the output trees as the
 * tubes were written (what leaves and bark are placed from). Not required;
 * the module computes only what the host's table asks for (a null member
 * asks for nothing). */
#define GC_SERVICE_GROWTH_REPORT "Grovecraft Growth Report"

/* One node of an output tree as the tube writer wrote it. The nodes of one
 * chain (a tree's main chain, a side branch or a twig) are contiguous, base
 * first; a side chain comes after the chain it leaves. */
typedef struct GCOutputNode {
  double position[3];  /* the centre of its ring: a side chain's first node lies on its host's axis */
  double direction[3]; /* unit, toward the next node of the chain (the last node: from the one before) */
  double radius;       /* the tube radius written there */
  double along;        /* metres along the tree's nodes from its root, as "GC_branch" counts them */
  int32_t tree;        /* the tree, by list order */
  int32_t chain;       /* the chain, counted over the whole build in writing order */
  int32_t parent;      /* the node before it in its chain; a chain's first node: the node it leaves from, -1 at a tree's root */
  int32_t depth;       /* 0 on a tree's main chain, one more for each side branch or twig */
  int32_t stepIndex;
  uint8_t isTwig;      /* made by twig generation */
  uint8_t isTrunk;     /* on the main chain of a trunk */
  uint8_t reserved[2];
} GCOutputNode;

/* The output trees of one build. A "GC_branch" v of a tube point is
 * vBase + along / referenceLength (0 when referenceLength is 0). */
typedef struct GCOutputTrees {
  const GCOutputNode *nodes;
  size_t nodeCount;
  double referenceLength;
  double vBase;
  int32_t randomSeed;  /* the record's "Random seed" */
} GCOutputTrees;

typedef struct GCGrowthReportFuncs {
  void (*grown)(const char *json, size_t length);  /* the grown paths; null for none */
  void (*written)(const GCOutputTrees *trees);     /* the output trees, valid during the call; null for none */
} GCGrowthReportFuncs;

/* The descriptor the module exports. */
#define GC_MODULE_DESCRIPTOR_SYMBOL "_mod_descrip"

#ifdef __cplusplus
}
#endif

#endif /* GROVECRAFT_PLUGIN_INTERFACE_H */
