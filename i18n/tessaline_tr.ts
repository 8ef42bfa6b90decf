<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>ApiClient</name>
    <message>
        <source>Waiting for the local service certificate.</source>
        <translation>Yerel hizmet sertifikası bekleniyor.</translation>
    </message>
    <message>
        <source>Could not store the local service credentials.</source>
        <translation>Yerel hizmet kimlik bilgileri kaydedilemedi.</translation>
    </message>
    <message>
        <source>Sharing service is restarting.</source>
        <translation>Paylaşım hizmeti yeniden başlatılıyor.</translation>
    </message>
    <message>
        <source>The local service returned an invalid response.</source>
        <translation>Yerel hizmet geçersiz bir yanıt döndürdü.</translation>
    </message>
    <message>
        <source>Device removed.</source>
        <translation>Cihaz kaldırıldı.</translation>
    </message>
    <message>
        <source>Sharing stopped.</source>
        <translation>Paylaşım durduruldu.</translation>
    </message>
    <message>
        <source>Display settings reset.</source>
        <translation>Ekran ayarları sıfırlandı.</translation>
    </message>
    <message>
        <source>Settings saved.</source>
        <translation>Ayarlar kaydedildi.</translation>
    </message>
</context>
<context>
    <name>ConnectPromptDialog</name>
    <message>
        <source>Approve device</source>
        <translation>Cihazı onayla</translation>
    </message>
    <message>
        <source>wants to connect to this workstation.</source>
        <translation>bu iş istasyonuna bağlanmak istiyor.</translation>
    </message>
    <message>
        <source>Check this code matches the one shown on the device. If it does not, choose Deny.</source>
        <translation>Bu kodun cihazda gösterilen kodla aynı olduğunu doğrulayın. Aynı değilse Reddet&apos;i seçin.</translation>
    </message>
    <message>
        <source>Remember this device</source>
        <translation>Bu cihazı hatırla</translation>
    </message>
    <message>
        <source>Deny</source>
        <translation>Reddet</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>İzin ver</translation>
    </message>
    <message>
        <source>Denying in %1s</source>
        <translation>%1 sn içinde reddedilecek</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Blocked</source>
        <translation>Engellendi</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>İzliyor</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Bağlı</translation>
    </message>
    <message>
        <source>Paired</source>
        <translation>Eşleştirildi</translation>
    </message>
    <message>
        <source>Korvanta Tessaline PC</source>
        <translation>Korvanta Tessaline PC</translation>
    </message>
    <message>
        <source>Workstation sharing</source>
        <translation>İş istasyonu paylaşımı</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Yükleniyor...</translation>
    </message>
    <message>
        <source>Workstation:</source>
        <translation>İş istasyonu:</translation>
    </message>
    <message>
        <source>Checking local service...</source>
        <translation>Yerel hizmet denetleniyor...</translation>
    </message>
    <message>
        <source>Sharing:</source>
        <translation>Paylaşılan ekran:</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Kaldır</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Cihazlar</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Cihaz</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Durum</translation>
    </message>
    <message>
        <source>Stop sharing</source>
        <translation>Paylaşımı durdur</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Yardım</translation>
    </message>
    <message>
        <source>IT settings...</source>
        <translation>BT ayarları...</translation>
    </message>
    <message>
        <source>Display %1 - %2 x %3</source>
        <translation>Ekran %1 - %2 x %3</translation>
    </message>
    <message>
        <source>No display detected</source>
        <translation>Ekran algılanmadı</translation>
    </message>
    <message>
        <source>Ready - waiting for a device</source>
        <translation>Hazır - cihaz bekleniyor</translation>
    </message>
    <message numerus="yes">
        <source>Sharing - %n device(s) watching</source>
        <translation>
            <numerusform>Paylaşılıyor - %n cihaz izliyor</numerusform>
        </translation>
    </message>
    <message>
        <source>Sharing paused - waiting for a device</source>
        <translation>Paylaşım duraklatıldı - cihaz bekleniyor</translation>
    </message>
    <message>
        <source>Sharing started</source>
        <translation>Paylaşım başladı</translation>
    </message>
    <message>
        <source>Korvanta Tessaline PC is still running in the background.</source>
        <translation>Korvanta Tessaline PC arka planda çalışmaya devam ediyor.</translation>
    </message>
    <message>
        <source>Unnamed device</source>
        <translation>Adsız cihaz</translation>
    </message>
    <message>
        <source>Setup required</source>
        <translation>Kurulum gerekli</translation>
    </message>
    <message>
        <source>Local service unavailable</source>
        <translation>Yerel hizmete ulaşılamıyor</translation>
    </message>
    <message>
        <source>Connect a device</source>
        <translation>Cihaz bağlayın</translation>
    </message>
    <message>
        <source>Open Tessaline on the device and select this workstation. The approval prompt will appear here.</source>
        <translation>Cihazda Tessaline&apos;ı açın ve bu iş istasyonunu seçin. Onay penceresi burada görünecek.</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>IT settings</source>
        <translation>BT ayarları</translation>
    </message>
    <message>
        <source>Workstation settings</source>
        <translation>İş istasyonu ayarları</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Genel</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Gelişmiş</translation>
    </message>
    <message>
        <source>Identity and display</source>
        <translation>Kimlik ve ekran</translation>
    </message>
    <message>
        <source>Workstation name</source>
        <translation>İş istasyonu adı</translation>
    </message>
    <message>
        <source>Display %1 - %2 x %3</source>
        <translation>Ekran %1 - %2 x %3</translation>
    </message>
    <message>
        <source>Sharing display</source>
        <translation>Paylaşılan ekran</translation>
    </message>
    <message>
        <source>Session audio</source>
        <translation>Oturum sesi</translation>
    </message>
    <message>
        <source>Allow sound on connected devices</source>
        <translation>Bağlı cihazlarda sese izin ver</translation>
    </message>
    <message>
        <source>Turn this off to keep all session sound on the workstation.</source>
        <translation>Oturumun tüm sesini iş istasyonunda tutmak için bunu kapatın.</translation>
    </message>
    <message>
        <source>Remote control</source>
        <translation>Uzaktan denetim</translation>
    </message>
    <message>
        <source>Allow keyboard control</source>
        <translation>Klavyeyle denetime izin ver</translation>
    </message>
    <message>
        <source>Allow mouse control</source>
        <translation>Fareyle denetime izin ver</translation>
    </message>
    <message>
        <source>Allow pen and touch input</source>
        <translation>Kalem ve dokunmatik girişe izin ver</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Yayın</translation>
    </message>
    <message>
        <source>Automatic (Recommended)</source>
        <translation>Otomatik (Önerilen)</translation>
    </message>
    <message>
        <source>NVIDIA NVENC</source>
        <translation>NVIDIA NVENC</translation>
    </message>
    <message>
        <source>Intel Quick Sync</source>
        <translation>Intel Quick Sync</translation>
    </message>
    <message>
        <source>AMD AMF</source>
        <translation>AMD AMF</translation>
    </message>
    <message>
        <source>Software (compatibility)</source>
        <translation>Yazılım (uyumluluk)</translation>
    </message>
    <message>
        <source>Video encoder</source>
        <translation>Video kodlayıcı</translation>
    </message>
    <message>
        <source> Mbps</source>
        <translation> Mbps</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Sınırsız</translation>
    </message>
    <message>
        <source>Maximum bitrate</source>
        <translation>En yüksek bit hızı</translation>
    </message>
    <message>
        <source>Off (best compatibility)</source>
        <translation>Kapalı (en iyi uyumluluk)</translation>
    </message>
    <message>
        <source>When supported</source>
        <translation>Destekleniyorsa</translation>
    </message>
    <message>
        <source>Required</source>
        <translation>Zorunlu</translation>
    </message>
    <message>
        <source>LAN video encryption</source>
        <translation>Yerel ağda video şifreleme</translation>
    </message>
    <message>
        <source>Maintenance</source>
        <translation>Bakım</translation>
    </message>
    <message>
        <source>Restart sharing service</source>
        <translation>Paylaşım hizmetini yeniden başlat</translation>
    </message>
    <message>
        <source>Reset display settings</source>
        <translation>Ekran ayarlarını sıfırla</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Kaydet</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Enter a name for this workstation.</source>
        <translation>Bu iş istasyonu için bir ad girin.</translation>
    </message>
</context>
<context>
    <name>SetupWizard</name>
    <message>
        <source>Set up Korvanta Tessaline PC</source>
        <translation>Korvanta Tessaline PC kurulumu</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Geri</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>İleri</translation>
    </message>
    <message>
        <source>Finish setup</source>
        <translation>Kurulumu bitir</translation>
    </message>
    <message>
        <source>Let&apos;s get this workstation ready.</source>
        <translation>Bu iş istasyonunu hazırlayalım.</translation>
    </message>
    <message>
        <source>Tessaline shares the scanner display with phones and tablets on the same clinic Wi-Fi network.</source>
        <translation>Tessaline, tarayıcının ekranını aynı klinik Wi-Fi ağındaki telefon ve tabletlerle paylaşır.</translation>
    </message>
    <message>
        <source>Preparing secure local access...</source>
        <translation>Güvenli yerel erişim hazırlanıyor...</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Yeniden dene</translation>
    </message>
    <message>
        <source>What would you like to call this workstation?</source>
        <translation>Bu iş istasyonuna hangi adı vermek istersiniz?</translation>
    </message>
    <message>
        <source>This is the name shown on phones and tablets.</source>
        <translation>Telefon ve tabletlerde bu ad gösterilir.</translation>
    </message>
    <message>
        <source>Display preview</source>
        <translation>Ekran önizlemesi</translation>
    </message>
    <message>
        <source>Which screen shows the scanner?</source>
        <translation>Tarayıcının görüntüsü hangi ekranda?</translation>
    </message>
    <message>
        <source>Choose the display connected to the ZK-4100V scanner.</source>
        <translation>ZK-4100V tarayıcıya bağlı ekranı seçin.</translation>
    </message>
    <message>
        <source>Check and finish</source>
        <translation>Denetle ve bitir</translation>
    </message>
    <message>
        <source>Tessaline checked the parts needed for local sharing.</source>
        <translation>Tessaline yerel paylaşım için gereken bileşenleri denetledi.</translation>
    </message>
    <message>
        <source>Ready. Open Korvanta Tessaline on your iPhone, iPad, or Android device and this workstation will appear automatically.</source>
        <translation>Hazır. iPhone, iPad veya Android cihazınızda Korvanta Tessaline&apos;ı açın; bu iş istasyonu otomatik olarak görünecek.</translation>
    </message>
    <message>
        <source>Display %1 - %2 x %3</source>
        <translation>Ekran %1 - %2 x %3</translation>
    </message>
    <message>
        <source>No display detected</source>
        <translation>Ekran algılanmadı</translation>
    </message>
    <message>
        <source>Local access is ready.</source>
        <translation>Yerel erişim hazır.</translation>
    </message>
    <message>
        <source>The local service is not ready yet.</source>
        <translation>Yerel hizmet henüz hazır değil.</translation>
    </message>
    <message>
        <source>Workstation name</source>
        <translation>İş istasyonu adı</translation>
    </message>
    <message>
        <source>Enter a name for this workstation.</source>
        <translation>Bu iş istasyonu için bir ad girin.</translation>
    </message>
    <message>
        <source>Sharing service is running</source>
        <translation>Paylaşım hizmeti çalışıyor</translation>
    </message>
    <message>
        <source>Sharing service needs attention</source>
        <translation>Paylaşım hizmetinin denetlenmesi gerekiyor</translation>
    </message>
    <message>
        <source>Windows Firewall is ready</source>
        <translation>Windows Güvenlik Duvarı hazır</translation>
    </message>
    <message>
        <source>Windows Firewall rule was not found</source>
        <translation>Windows Güvenlik Duvarı kuralı bulunamadı</translation>
    </message>
    <message>
        <source>Clinic network is reachable</source>
        <translation>Klinik ağına ulaşılabiliyor</translation>
    </message>
    <message>
        <source>Connect this workstation to the clinic network</source>
        <translation>Bu iş istasyonunu klinik ağına bağlayın</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Open Tessaline PC</source>
        <translation>Tessaline PC&apos;yi aç</translation>
    </message>
    <message>
        <source>Connect a device...</source>
        <translation>Cihaz bağla...</translation>
    </message>
    <message>
        <source>Restart sharing</source>
        <translation>Paylaşımı yeniden başlat</translation>
    </message>
    <message>
        <source>Reset display settings</source>
        <translation>Ekran ayarlarını sıfırla</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Yardım</translation>
    </message>
    <message>
        <source>Quit window</source>
        <translation>Çıkış</translation>
    </message>
    <message>
        <source>Korvanta Tessaline PC - Ready</source>
        <translation>Korvanta Tessaline PC - Hazır</translation>
    </message>
    <message>
        <source>Korvanta Tessaline PC</source>
        <translation>Korvanta Tessaline PC</translation>
    </message>
    <message>
        <source>Korvanta Tessaline PC is still running in the background.</source>
        <translation>Korvanta Tessaline PC arka planda çalışmaya devam ediyor.</translation>
    </message>
    <message>
        <source>Sharing started</source>
        <translation>Paylaşım başladı</translation>
    </message>
    <message>
        <source>Device wants to connect</source>
        <translation>Cihaz bağlanmak istiyor</translation>
    </message>
    <message>
        <source>%1 is waiting for approval.</source>
        <translation>%1 onay bekliyor.</translation>
    </message>
    <message>
        <source>Korvanta Tessaline PC - Sharing</source>
        <translation>Korvanta Tessaline PC - Paylaşılıyor</translation>
    </message>
    <message>
        <source>Korvanta Tessaline PC - Sharing paused</source>
        <translation>Korvanta Tessaline PC - Paylaşım duraklatıldı</translation>
    </message>
    <message>
        <source>Sharing paused</source>
        <translation>Paylaşım duraklatıldı</translation>
    </message>
    <message>
        <source>No device is currently viewing this workstation.</source>
        <translation>Şu anda bu iş istasyonunu izleyen bir cihaz yok.</translation>
    </message>
    <message>
        <source>Sharing stopped</source>
        <translation>Paylaşım durduruldu</translation>
    </message>
    <message>
        <source>This workstation is ready for another device.</source>
        <translation>Bu iş istasyonu başka bir cihaz için hazır.</translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) connected. Tessaline is running in the background.</source>
        <translation>
            <numerusform>%n cihaz bağlı. Tessaline arka planda çalışıyor.</numerusform>
        </translation>
    </message>
</context>
</TS>
