#!/usr/bin/python3
"""Writes data/foreign_names.tsv: the given names and surnames of the foreign citizens born in the
fourteen states that give the most residents born abroad (data/countries.tsv), in Latin letters
as Italian registries write them: no letter outside A-Z, the national transliteration where the
script is another (Ukrainian as in Ukrainian passports, Chinese in pinyin, Arabic and Bengali in
the French or English forms their passports use).

  make-foreign-names.py FAKER_DIST_DIR OUTPUT

The ranked lists below are our compilation of each country's commonest names (public rankings of
surnames and given names; for China, the surnames of Zhejiang, where most Chinese residents of
Italy come from; for India, the Sikh names of Punjab: Singh for men and Kaur for women); their
order is an estimate. Weights: 1000 / rank^0.5 where @faker-js/faker has a locale for the state,
whose names, folded to A-Z (ș to s, ü to u) and not yet listed, then follow unranked at the
weight of the last rank (at most 200 surnames and 100 given names, taken evenly from its
alphabetical lists); 1000 / rank^0.2 elsewhere, flatter, as the list is all there is.
"""
import re
import sys
import unicodedata

LISTS = {
    "Z129": ("ro", "Popa Popescu Pop Radu Ionescu Dumitru Stan Stoica Gheorghe Matei Ciobanu Rusu Munteanu Constantin Marin Ilie Florea Mihai Lazar Moldovan Tudor Dinu Ursu Sandu Oprea Nistor Toma Barbu Dobre Neagu",
             "Maria Elena Ioana Andreea Mihaela Ana Alexandra Cristina Daniela Gabriela Alina Florentina Nicoleta Georgiana Simona Adriana Roxana Ramona Loredana Monica",
             "Ion Gheorghe Constantin Alexandru Andrei Mihai Vasile Ionut Nicolae Florin Daniel Marian Cristian Stefan Adrian Gabriel Catalin Marius Dumitru Valentin"),
    "Z100": (None, "Hoxha Shehu Gjoka Leka Dervishi Kola Marku Cela Hysa Prifti Shkurti Basha Hasani Xhafa Kelmendi Gjoni Duka Lleshi Murati Meta Rama Hoxhaj Bregu Bushi Dema",
             "Elona Anila Ermira Blerina Valbona Arta Eda Jonida Klaudia Mirela Albana Lindita Entela Alba Elisa Dorina Fatjona Ornela Suela Xhesika",
             "Arben Besnik Erion Gentian Ilir Kledi Fatmir Dritan Artan Ermal Elton Klodian Arjan Genti Andi Altin Bledar Edmond Gazmend Sokol"),
    "Z330": (None, "El Amrani|Benali|El Idrissi|Alaoui|Bennani|El Mansouri|Chaoui|Berrada|Tazi|El Fassi|Ouazzani|Bouzid|El Khatib|Lahlou|Amrani|Haddad|Belhaj|Naciri|Moussaoui|Zerouali|Bakkali|Hajji|Karimi|Saidi|Ziani",
             "Fatima Khadija Aicha Naima Malika Samira Nadia Hanane Latifa Zineb Salma Meryem Soukaina Imane Hafsa Rachida Hayat Fatiha Asmae Ikram",
             "Mohamed Ahmed Youssef Said Hassan Abdelkader Rachid Mustapha Khalid Hamza Omar Karim Adil Nabil Ayoub Abdellah Driss Aziz Brahim Hicham"),
    "Z138": (None, "Kovalenko Bondarenko Tkachenko Shevchenko Kravchenko Melnyk Boiko Koval Oliinyk Shevchuk Polishchuk Lysenko Marchenko Moroz Savchenko Rudenko Petrenko Kravets Klymenko Pavlenko Ponomarenko Kuzmenko Levchenko Kharchenko Sydorenko",
             "Olena Oksana Nataliia Tetiana Iryna Svitlana Halyna Liudmyla Mariia Yuliia Anna Olha Larysa Nadiia Viktoriia Inna Valentyna Hanna Alla Liliia",
             "Oleksandr Serhii Andrii Volodymyr Mykola Ivan Vasyl Dmytro Yurii Ihor Oleh Viktor Petro Roman Taras Mykhailo Bohdan Vitalii Ruslan Anatolii"),
    "Z210": (None, "Hu Chen Zhou Wang Lin Ye Zheng Jin Xu Zhang Li Pan Wu Huang Liu Yang Zhu Ji Dong Shen Ying Chi Lu Xia Zhan",
             "Li Jing Ying Xiaoli Yan Hong Mei Lina Xiaohong Jie Yuyan Fang Min Juan Xiaoyan Lili Qin Hui Jiayi Yuqi",
             "Wei Jun Jian Ming Qiang Lei Hao Xiaoming Jie Tao Bin Yong Hui Peng Chao Zhiwei Long Feng Bo Yang"),
    "Z112": ("de", "Schmidt Schneider Fischer Weber Meyer Wagner Becker Schulz Hoffmann Koch Richter Klein Wolf Neumann Schwarz Braun Zimmermann Hartmann Lange Werner Krause Lehmann Schmitt Walter Schulze",
             "Anna Julia Laura Lena Sarah Lisa Katharina Sabine Petra Claudia Andrea Stefanie Nicole Melanie Susanne Christina Monika Jessica Lea Hannah",
             "Thomas Michael Andreas Stefan Markus Christian Daniel Alexander Peter Tobias Frank Martin Florian Jan Sebastian Matthias Wolfgang Klaus Lukas Jonas"),
    "Z133": ("de_CH", "Meier Keller Weber Schmid Huber Brunner Baumann Frei Gerber Moser Steiner Widmer Graf Wyss Zimmermann Fischer Bianchi Favre Roth Kaufmann Suter Baumgartner Bachmann Hofmann Gasser",
             "Maria Anna Ursula Ruth Elisabeth Sandra Daniela Monika Claudia Nicole Laura Sarah Lea Julia Barbara Andrea Corinne Martina Karin Franziska",
             "Daniel Peter Thomas Hans Christian Martin Andreas Marco Markus Michael Luca Stefan Urs Beat Noah Reto Patrick Simon Bruno Roger"),
    "Z110": ("fr", "Martin Bernard Dubois Thomas Robert Richard Petit Durand Leroy Moreau Simon Laurent Lefebvre Michel Garcia David Bertrand Roux Vincent Fournier Morel Girard Andre Mercier Blanc",
             "Marie Nathalie Isabelle Sylvie Catherine Sophie Camille Julie Aurelie Celine Christine Sandrine Valerie Emilie Laure Claire Manon Chloe Pauline Anne",
             "Jean Pierre Nicolas Philippe Michel Alain Julien Thomas Laurent David Christophe Stephane Sebastien Olivier Patrick Eric Frederic Antoine Maxime Francois"),
    "Z140": ("ro_MD", "Rusu Ceban Ciobanu Cebotari Turcan Lupu Munteanu Rotari Sirbu Popa Cojocaru Bivol Moraru Railean Golban Guzun Gutu Melnic Botnari Cazacu Bodrug Arnaut Chiriac Ursu Lungu",
             "Natalia Elena Tatiana Olga Svetlana Ana Maria Irina Galina Ludmila Valentina Nadejda Cristina Victoria Aliona Diana Mariana Oxana Angela Doina",
             "Ion Vasile Sergiu Nicolae Andrei Vladimir Alexandru Dumitru Igor Victor Mihai Serghei Gheorghe Valeriu Oleg Vitalie Constantin Iurie Petru Ruslan"),
    "Z222": ("en_IN", "Singh Kaur Kumar Sharma Sandhu Gill Sidhu Dhillon Lal Ram Sohal Sekhon Grewal Bains Mann Brar Virk Chand Rani Masih Saini",
             "Manpreet Harpreet Gurpreet Jaspreet Kulwinder Rajwinder Paramjit Sukhwinder Amandeep Kamaljit Navneet Simran Jasvir Baljit Ranjit Priya Pooja Anita Sunita Neha",
             "Gurpreet Harpreet Manpreet Jaswinder Kulwinder Sukhwinder Amandeep Jagjit Paramjit Rajinder Balwinder Gurdeep Harjit Lakhwinder Sandeep Rajesh Sunil Amit Vijay Ravi"),
    "Z216": (None, "Santos|Reyes|Cruz|Bautista|Garcia|Mendoza|Del Rosario|Ramos|Aquino|Villanueva|Dela Cruz|Castillo|Gonzales|Torres|Flores|Rivera|Fernandez|Lopez|Perez|Navarro",
             "Maria|Marites|Mary Grace|Rosalie|Jocelyn|Lorna|Analyn|Rowena|Cristina|Mylene|Marilou|Jennifer|Rachelle|Gemma|Rosemarie|Lourdes|Evelyn|Maricel|Liza|Angelica",
             "Jose|Juan|Mark|John Paul|Rommel|Ricardo|Eduardo|Antonio|Jun|Reynaldo|Ramon|Joel|Romeo|Arnel|Ronaldo|Rodel|Manuel|Ferdinand|Danilo|Renato"),
    "Z249": (None, "Hossain Ahmed Rahman Islam Miah Khan Uddin Alam Chowdhury Sarkar Akter Begum Sheikh Mollah Hasan Karim Ali Haque Bhuiyan Talukder",
             "Fatema Nasrin Shirin Rina Ayesha Taslima Sultana Parvin Rokeya Jannat Sumaiya Sharmin Nusrat Ruma Salma Farzana Shahnaz Momena Rehana Lipi",
             "Mohammad Abdul Rahim Karim Rafiq Jahangir Shahid Anwar Kamal Habib Shafiqul Mizanur Saiful Monir Rashed Alamgir Jamal Nazrul Faruk Rubel"),
    "Z336": (None, "Mohamed Ahmed Ali Hassan Ibrahim Mahmoud Abdelrahman Mostafa Saad Farag Ismail Youssef Salem Khalil Hussein Abdallah Fathy Saleh Gamal Ashraf",
             "Fatma Mona Heba Noha Sara Aya Yasmin Dina Rania Nour Mariam Amira Eman Hala Asmaa Marwa Nadia Samah Reham Shaimaa",
             "Mohamed Ahmed Mahmoud Mostafa Karim Amr Tarek Hany Sherif Omar Khaled Ibrahim Hassan Ali Youssef Walid Sameh Ayman Hossam Essam"),
    "Z236": (None, "Khan Ali Ahmed Hussain Shah Butt Malik Iqbal Akhtar Raza Javed Anwar Aslam Bibi Nawaz Rafiq Mahmood Sadiq Hameed Rehman",
             "Ayesha Fatima Sana Nadia Saima Rabia Amna Hina Bushra Asma Samina Shazia Nasreen Kiran Mehwish Sadia Uzma Farah Zainab Iqra",
             "Muhammad Ali Imran Asif Tariq Usman Bilal Kashif Zafar Shahid Adnan Waqas Naveed Faisal Irfan Arshad Shahzad Kamran Sajid Zeeshan"),
}
# Surnames of one sex: the rest are of both.
SEXED = {("Z222", "Singh"): "M", ("Z222", "Kaur"): "F", ("Z236", "Bibi"): "F",
         ("Z249", "Begum"): "F", ("Z249", "Akter"): "F"}
WELL_FORMED = re.compile(r"^[A-Z][a-z]+(?: [A-Z][a-z]+)*$")
TAIL = {"surname": 200, "given": 100}
FOLD = {"ß": "ss", "ø": "o", "ł": "l", "đ": "d"}


def split(text):
    return text.split("|") if "|" in text else text.split()


def folded(name):
    name = "".join(FOLD.get(c, c) for c in name)
    return "".join(c for c in unicodedata.normalize("NFD", name) if not unicodedata.combining(c))


def faker(dist, locale, key):
    files = [f for f in __import__("os").listdir(dist) if re.match(rf"^{locale}-[^.]*\.js$", f)]
    text = open(f"{dist}/{files[0]}", encoding="utf-8").read()
    if key == "last":
        match = re.search(r"last_name:\{generic:`([^`]*)`", text)
        return match.group(1).split(".") if match else []
    match = re.search(r"first_name:\{[^}]*?" + key + r":`([^`]*)`", text)
    return match.group(1).split(".") if match else []


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    rows = []
    for code, (locale, surnames, women, men) in LISTS.items():
        for kind, sex, text, key in (("surname", "*", surnames, "last"),
                                     ("given", "F", women, "female"), ("given", "M", men, "male")):
            names = split(text)
            assert len(set(names)) == len(names) and all(WELL_FORMED.match(n) for n in names), text
            exponent = 0.5 if locale else 0.2
            weights = [round(1000 / r**exponent) for r in range(1, len(names) + 1)]
            if locale:
                tail = [folded(n) for n in faker(argv[1], locale, key)]
                tail = [n for n in dict.fromkeys(tail) if WELL_FORMED.match(n) and n not in names]
                # An alphabetical list, thinned evenly to its first part's weight in all.
                cap = TAIL[kind]
                tail = tail[:: -(-len(tail) // cap)] if len(tail) > cap else tail
                names += tail
                weights += [weights[-1]] * len(tail)
            for name, weight in zip(names, weights):
                rows.append((code, kind, SEXED.get((code, name), sex), name, weight))
    with open(argv[2], "w", encoding="utf-8", newline="\n") as out:
        out.write("state\tkind\tsex\tname\tweight\n")
        for row in rows:
            out.write("\t".join(map(str, row)) + "\n")
    print(f"make-foreign-names: {len(rows)} names of {len(LISTS)} states")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
