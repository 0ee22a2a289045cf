#pragma once

#include <QString>
#include <QStringList>

// A keyboard shortcut: modifiers 0 means the key alone, whatever modifiers are held.
struct ShortcutKey {
    int modifiers;
    int key;
};

// Program-wide settings and run-time state. Every member is static; nothing is saved.
class Config
{
public:
    Config();

    // Reads the settings file once at start and rebuilds every endpoint from it.
    // Values the file does not name keep their compiled-in defaults.
    static void loadSettings(const QString &settingsFile);
    // Where the settings file is looked for: the given path, then $XUANPIAN_SETTINGS,
    // then the user's configuration folder.
    static QString settingsFilePath(const QString &fromCommandLine = QString());

    static void changeOrderMode();
    static int getOrderMode();
    static QString returnPicPath(QString path);
    static void print(QString text);
    static bool matchesShortcut(int index, int modifiers, int key);

    // Inline constants: taken by reference (std::min) they still need no definition elsewhere.
    static constexpr int THUMB_SIZE_1 = 1000;
    static constexpr int THUMB_SIZE_2 = 1920;
    static constexpr int THUMB_SIZE_3 = 2550;
    static constexpr int THUMB_SIZE_MID = 2250;
    static constexpr int THUMB_SIZE_SMALL = 1000;

    static double scaleDpi;
    static int ScreenWidth;
    static int ScreenHeight;
    static int play_speed;
    static int anim_speed;
    static int show_mode;
    static int orderMode;
    static int chengpin_idx;

    static QString version;
    static QString token;
    static QString n8api;

    // Settings of this installation, not of the server.
    static QString mountRoot; // where the file share is mounted ("/Volumes" on macOS)
    static QString testServerUrl; // scheme and host of the studio's test server
    static QString testServerMarker; // scheme and first host label of the test server
    static QString extraCaFile; // optional CA certificate trusted in addition to the system's
    static QString n8ProgramPath; // the album-design program the N8 exchange starts; empty: none installed

    static QString uid;
    static QStringList names;
    static QStringList ids;
    static QString shop_id;
    static QString group_id;
    static QString super_id;
    static QString manager_id;
    static QString manager_name;
    static QString true_name;
    static QString locked_status;
    static QString url_two_barpath;
    static QStringList bigImgShopIds;

    static bool isDelWarn;
    static bool isRecoverWarn;
    static bool isPrintDelWarn;
    static bool isShowThumbName;
    static bool isUpOss;
    static bool isPnumEdit;
    static bool is_del_design_photo;
    static bool is_del_design_prompt;
    static bool isShowModelButton;
    static bool isShowRawButton;
    static bool isShowDeleteButton;
    static bool isShowDesignButton;
    static bool isShowSelectedButton;
    static bool isShowUnselectButton;
    static bool isShowRefreshButton;
    static bool isShowJxVideo;
    static bool isShowSpVideo;
    static bool fullscreenshow_repeat;
    static bool isshow_photonum;
    static bool isDelOrigin;
    static QString photoNumAlertColor;
    static QString delete_style;
    static QString cp_sortmodel;
    static QString recoverPhotoSortType;
    static ShortcutKey shotCutKey[16];

    static bool isOpenN8;
    static bool isLocked;
    static bool IsAllEms;
    static bool isShowStock;

    static QString showfurniturebutton;
    static QString showfabricationbutton;
    static QString showcontrastbutton;
    static QString showreservebutton;
    static QString showkjxway;
    static QString showgoodtype;
    static QString showiskxg;
    static QString showbuyjx;
    static QString showbuymd;
    static QString showdbpxz;
    static QString showdesign;
    static QString showgivejx;
    static QString showwzf;
    static QString showsupport;
    static QString showidphoto;

    static QString order_id;
    static QString orderOneId;
    static QString orderServNum;
    static QString order_sample_infoid;
    static QString orderpayforkey;
    static QString order_cameraman;
    static QString order_dresser;
    static QString order_tiaose;
    static QString order_chuxiu;
    static QString order_jingxiu;
    static QString order_sheji;
    static QString order_photodate;
    static QString order_selectdate;
    static QString order_otherdate;
    static QString user_type;
    static QString book_time;
    static QString orderHomePath;
    static QString order_maxServNum;

    static QString url_host;
    static QString url_base;
    static QString url_g;
    static QString url_g_public;
    static QString url_check_update;
    static QString url_uploadimgurl;
    static QString url_query_userbyopenid;

    static QString url_getbarcode;
    static QString url_login_new;
    static QString url_post_fetchdate;
    static QString url_post_twosales;
    static QString url_post_twosales_2;
    static QString url_query_printinfo;
    static QString url_post_replacepro;
    static QString url_post_page;
    static QString url_post_addpage;
    static QString url_post_number;
    static QString url_post_zhangshu;
    static QString url_post_urgency;
    static QString url_post_urgency_2;
    static QString url_post_picpath;
    static QString url_query_cutsize;
    static QString url_post_productreq;
    static QString url_post_allproductreq;
    static QString url_post_picinfo;
    static QString url_post_emsinfo;
    static QString url_query_emsinfo;
    static QString url_phonegetexpressinfo;
    static QString url_query_shoptimefield;
    static QString url_query_picinfo;
    static QString url_post_productpicpath;
    static QString url_post_orderpicpath;
    static QString url_query_picpath;
    static QString url_query_order;
    static QString url_query_order_importphoto;
    static QString url_query_orderpicpath;
    static QString url_query_orderdescr;
    static QString url_query_product;
    static QString url_query_change_product;
    static QString url_query_order_allproduct;
    static QString url_submit_new_product;
    static QString url_del_recover_product;
    static QString url_del_new_product;
    static QString url_query_printproductinfo;
    static QString url_query_ispartems;
    static QString url_query_getemsproductinfo;
    static QString url_post_modifystock;
    static QString url_post_promptstock;
    static QString url_query_qujian_monthSchedule;
    static QString url_query_qujian_daySchedule;
    static QString url_query_jiaji_monthSchedule;
    static QString url_query_jiaji_daySchedule;
    static QString url_query_kanban_monthSchedule;
    static QString url_query_kanban_daySchedule;
    static QString url_query_kanjingxiu_monthSchedule;
    static QString url_query_kanjingxiu_daySchedule;
    static QString url_query_addrCity;
    static QString url_query_addrRegion;
    static QString url_get_imgMarks;
    static QString url_post_imgMarks;
    static QString url_get_orderPayInfo;
    static QString url_chg_prodServNum;
    static QString url_add_newMark;
    static QString url_query_person_data;
    static QString update_img_log;
    static QString url_del_img;
    static QString url_update_orderstorck;
    static QString url_consumremark_req;
    static QString url_consumremark_post;
    static QString url_del_design_logpost;
    static QString url_exp_addpost;
    static QString url_exp_defaultpost;
    static QString url_exp_proaddexppost;
    static QString url_exp_editpost;
    static QString url_exp_deletepost;
    static QString url_exp_oneselfpickuppost;
    static QString url_post_video;
    static QString url_query_video;
    static QString url_query_n8info;
    static QString url_query_n8syncgoods;
    static QString url_storesn8path;
    static QString url_shopallpeo;
    static QString url_shopallpro;

    // Builds every endpoint from url_host and token; runs before main and again after loadSettings.
    static void buildEndpoints();

private:
    static QString confinedToMountRoot(const QString &mapped);
};
