#include "VudodUro/Synthesis/VoiceSample.h"

#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"

namespace VudodUro::VoiceSample {

const std::map<std::string, std::string, std::less<>>& texts() {
    // Each says, in its language and with the name its keyboards give the key, what the
    // English sentence says.
    static const std::map<std::string, std::string, std::less<>> sentences = {
        {"af", "Om 'n bladsy by te voeg, klik op die plusknoppie, tik 'n naam in en druk Enter. Die nuwe bladsy maak dadelik oop."},
        {"ar", "لإضافة صفحة، انقر على زر الإضافة، واكتب اسمًا، ثم اضغط على مفتاح الإدخال. تُفتح الصفحة الجديدة على الفور."},
        {"az", "Səhifə əlavə etmək üçün artı düyməsinə klikləyin, ad yazın və Enter düyməsini basın. Yeni səhifə dərhal açılır."},
        {"be", "Каб дадаць старонку, націсніце кнопку з плюсам, увядзіце назву і націсніце Enter. Новая старонка адразу адкрыецца."},
        {"bg", "За да добавите страница, щракнете върху бутона плюс, въведете име и натиснете Enter. Новата страница се отваря веднага."},
        {"bn", "একটি পৃষ্ঠা যোগ করতে, প্লাস বোতামে ক্লিক করুন, একটি নাম লিখুন এবং এন্টার চাপুন। নতুন পৃষ্ঠাটি সঙ্গে সঙ্গে খুলে যাবে।"},
        {"bs", "Da dodate stranicu, kliknite dugme plus, upišite ime i pritisnite Enter. Nova stranica se odmah otvara."},
        {"ca", "Per afegir una pàgina, feu clic al botó més, escriviu un nom i premeu Retorn. La pàgina nova s'obre de seguida."},
        {"cs", "Chcete-li přidat stránku, klikněte na tlačítko plus, zadejte název a stiskněte Enter. Nová stránka se hned otevře."},
        {"cy", "I ychwanegu tudalen, cliciwch y botwm plws, teipiwch enw, a gwasgwch Return. Mae'r dudalen newydd yn agor ar unwaith."},
        {"da", "Klik på plusknappen for at tilføje en side, skriv et navn, og tryk på Retur. Den nye side åbner med det samme."},
        {"de", "Um eine Seite hinzuzufügen, klicke auf das Pluszeichen, gib einen Namen ein und drücke die Eingabetaste. Die neue Seite öffnet sich sofort."},
        {"el", "Για να προσθέσετε μια σελίδα, κάντε κλικ στο κουμπί συν, πληκτρολογήστε ένα όνομα και πατήστε Return. Η νέα σελίδα ανοίγει αμέσως."},
        {"en", std::string(text)},
        {"es", "Para añadir una página, haz clic en el botón más, escribe un nombre y pulsa Intro. La página nueva se abre enseguida."},
        {"et", "Lehe lisamiseks klõpsake plussnuppu, sisestage nimi ja vajutage Enter. Uus leht avaneb kohe."},
        {"eu", "Orri bat gehitzeko, egin klik gehi botoian, idatzi izen bat eta sakatu Sartu. Orri berria berehala irekitzen da."},
        {"fa", "برای افزودن یک صفحه، روی دکمهٔ به\u200Cعلاوه کلیک کنید، نامی بنویسید و کلید اینتر را بزنید. صفحهٔ جدید بلافاصله باز می\u200Cشود."},
        {"fi", "Lisää sivu napsauttamalla plus-painiketta, kirjoita nimi ja paina Enter. Uusi sivu avautuu heti."},
        {"fr", "Pour ajouter une page, cliquez sur le bouton plus, saisissez un nom et appuyez sur Entrée. La nouvelle page s'ouvre aussitôt."},
        {"gl", "Para engadir unha páxina, fai clic no botón máis, escribe un nome e preme Intro. A páxina nova ábrese de inmediato."},
        {"gu", "પૃષ્ઠ ઉમેરવા માટે, પ્લસ બટન પર ક્લિક કરો, નામ લખો અને એન્ટર દબાવો. નવું પૃષ્ઠ તરત જ ખુલશે."},
        {"he", "כדי להוסיף עמוד, לחצו על כפתור הפלוס, הקלידו שם והקישו Return. העמוד החדש נפתח מיד."},
        {"hi", "पेज जोड़ने के लिए, प्लस बटन पर क्लिक करें, एक नाम लिखें और एंटर दबाएँ। नया पेज तुरंत खुल जाएगा।"},
        {"hr", "Da biste dodali stranicu, kliknite gumb plus, upišite naziv i pritisnite Enter. Nova se stranica odmah otvara."},
        {"hu", "Oldal hozzáadásához kattintson a plusz gombra, írjon be egy nevet, és nyomja meg az Enter billentyűt. Az új oldal azonnal megnyílik."},
        {"id", "Untuk menambahkan halaman, klik tombol plus, ketik nama, lalu tekan Return. Halaman baru langsung terbuka."},
        {"it", "Per aggiungere una pagina, fai clic sul pulsante più, digita un nome e premi Invio. La nuova pagina si apre subito."},
        {"ja", "ページを追加するには、プラスボタンをクリックし、名前を入力して Return キーを押します。新しいページがすぐに開きます。"},
        {"kk", "Бет қосу үшін плюс түймесін басыңыз, атау енгізіп, Enter пернесін басыңыз. Жаңа бет бірден ашылады."},
        {"kn", "ಪುಟವನ್ನು ಸೇರಿಸಲು, ಪ್ಲಸ್ ಬಟನ್ ಕ್ಲಿಕ್ ಮಾಡಿ, ಹೆಸರನ್ನು ಟೈಪ್ ಮಾಡಿ ಮತ್ತು ಎಂಟರ್ ಒತ್ತಿರಿ. ಹೊಸ ಪುಟ ತಕ್ಷಣ ತೆರೆಯುತ್ತದೆ."},
        {"ko", "페이지를 추가하려면 더하기 버튼을 클릭하고 이름을 입력한 다음 Return 키를 누르세요. 새 페이지가 바로 열립니다."},
        {"lt", "Norėdami pridėti puslapį, spustelėkite pliuso mygtuką, įveskite pavadinimą ir paspauskite Enter. Naujas puslapis atsidarys iš karto."},
        {"lv", "Lai pievienotu lapu, noklikšķiniet uz pluszīmes pogas, ierakstiet nosaukumu un nospiediet Enter. Jaunā lapa uzreiz atveras."},
        {"mk", "За да додадете страница, кликнете на копчето плус, внесете име и притиснете Enter. Новата страница веднаш се отвора."},
        {"ml", "ഒരു പേജ് ചേർക്കാൻ, പ്ലസ് ബട്ടണിൽ ക്ലിക്ക് ചെയ്യുക, ഒരു പേര് ടൈപ്പ് ചെയ്ത് എന്റർ അമർത്തുക. പുതിയ പേജ് ഉടൻ തുറക്കും."},
        {"mr", "पृष्ठ जोडण्यासाठी, प्लस बटणावर क्लिक करा, नाव टाइप करा आणि एंटर दाबा. नवीन पृष्ठ लगेच उघडेल."},
        {"ms", "Untuk menambah halaman, klik butang tambah, taipkan nama dan tekan Return. Halaman baharu dibuka serta-merta."},
        {"nl", "Klik op de plusknop om een pagina toe te voegen, typ een naam en druk op Return. De nieuwe pagina wordt meteen geopend."},
        {"no", "For å legge til en side klikker du på plussknappen, skriver inn et navn og trykker på Retur. Den nye siden åpnes med en gang."},
        {"pa", "ਪੰਨਾ ਜੋੜਨ ਲਈ, ਪਲੱਸ ਬਟਨ 'ਤੇ ਕਲਿੱਕ ਕਰੋ, ਇੱਕ ਨਾਮ ਲਿਖੋ ਅਤੇ ਐਂਟਰ ਦਬਾਓ। ਨਵਾਂ ਪੰਨਾ ਤੁਰੰਤ ਖੁੱਲ੍ਹ ਜਾਵੇਗਾ।"},
        {"pl", "Aby dodać stronę, kliknij przycisk plus, wpisz nazwę i naciśnij Return. Nowa strona otworzy się od razu."},
        {"pt", "Para adicionar uma página, clique no botão de mais, digite um nome e pressione Return. A nova página abre na hora."},
        {"ro", "Pentru a adăuga o pagină, faceți clic pe butonul plus, introduceți un nume și apăsați Return. Pagina nouă se deschide imediat."},
        {"ru", "Чтобы добавить страницу, нажмите кнопку с плюсом, введите название и нажмите Return. Новая страница сразу откроется."},
        {"sk", "Ak chcete pridať stránku, kliknite na tlačidlo plus, zadajte názov a stlačte Enter. Nová stránka sa hneď otvorí."},
        {"sl", "Če želite dodati stran, kliknite gumb plus, vnesite ime in pritisnite Enter. Nova stran se takoj odpre."},
        {"sq", "Për të shtuar një faqe, klikoni butonin plus, shkruani një emër dhe shtypni Enter. Faqja e re hapet menjëherë."},
        {"sr", "Да бисте додали страницу, кликните на дугме плус, унесите назив и притисните Enter. Нова страница се одмах отвара."},
        {"sv", "Om du vill lägga till en sida klickar du på plusknappen, skriver ett namn och trycker på returtangenten. Den nya sidan öppnas direkt."},
        {"sw", "Ili kuongeza ukurasa, bofya kitufe cha kujumlisha, andika jina, kisha ubonyeze Enter. Ukurasa mpya utafunguka mara moja."},
        {"ta", "ஒரு பக்கத்தைச் சேர்க்க, கூட்டல் பொத்தானைக் கிளிக் செய்து, ஒரு பெயரைத் தட்டச்சு செய்து, என்டரை அழுத்தவும். புதிய பக்கம் உடனே திறக்கும்."},
        {"te", "పేజీని జోడించడానికి, ప్లస్ బటన్\u200Cను క్లిక్ చేసి, ఒక పేరు టైప్ చేసి, ఎంటర్ నొక్కండి. కొత్త పేజీ వెంటనే తెరుచుకుంటుంది."},
        {"th", "หากต้องการเพิ่มหน้า ให้คลิกปุ่มบวก พิมพ์ชื่อ แล้วกด Return หน้าใหม่จะเปิดขึ้นทันที"},
        {"tl", "Para magdagdag ng pahina, i-click ang plus na button, mag-type ng pangalan, at pindutin ang Return. Agad na magbubukas ang bagong pahina."},
        {"tr", "Sayfa eklemek için artı düğmesini tıklayın, bir ad yazın ve Return tuşuna basın. Yeni sayfa hemen açılır."},
        {"uk", "Щоб додати сторінку, натисніть кнопку з плюсом, введіть назву й натисніть Return. Нова сторінка відкриється одразу."},
        {"ur", "صفحہ شامل کرنے کے لیے، پلس بٹن پر کلک کریں، ایک نام لکھیں اور اینٹر دبائیں۔ نیا صفحہ فوراً کھل جائے گا۔"},
        {"vi", "Để thêm một trang, hãy bấm nút dấu cộng, nhập tên rồi nhấn Return. Trang mới sẽ mở ngay."},
        {"zh", "要添加页面，请点击加号按钮，输入名称，然后按回车键。新页面会立即打开。"},
    };
    return sentences;
}

std::string textFor(std::string_view language) {
    const auto& sentences = texts();
    const auto found = sentences.find(NarrationMarkup::baseLanguage(language));
    return found == sentences.end() ? std::string(text) : found->second;
}

std::string language(std::string_view tag, VoiceProviderID provider) {
    if (provider == VoiceProviderID::kokoro)
        return "en";
    return texts().contains(NarrationMarkup::baseLanguage(tag)) ? std::string(tag) : "en";
}

std::vector<std::uint8_t> make(const std::string& voice, const VoiceSettings& settings, const VoiceProvider& provider,
                               std::string_view languageTag, std::stop_token stop) {
    SynthesisRequest request;
    request.language = language(languageTag, provider.id());
    request.text = textFor(request.language);
    request.voiceId = voice;
    request.settings = settings;
    const SynthesizedSpeech speech = provider.synthesize(request, stop);
    const std::vector<float> samples = AudioDecoder::decodeToCanonical(speech.audio);
    auto bytes = CanonicalAudio::wavHeader(static_cast<std::int64_t>(samples.size()), 48000);
    const auto pcm = CanonicalAudio::pcm16(samples);
    bytes.insert(bytes.end(), pcm.begin(), pcm.end());
    return bytes;
}

} // namespace VudodUro::VoiceSample
